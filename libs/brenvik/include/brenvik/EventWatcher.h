#pragma once
// Observers of document events. A watcher is in one process-wide list from its
// construction to its destruction; the notify functions call every watcher in
// the order they were made. Notifications come from the GUI thread; a handler
// must not make or destroy a watcher nor raise another notification. One that
// does is reported through the internal check: a nested notification is
// dropped, a watcher made meanwhile is first called by the next notification,
// and one destroyed meanwhile is never called again.
#include <functional>
#include <memory>

class CStock;
class CBrenvikDoc;

class CEventWatcher {
public:
    CEventWatcher();
    CEventWatcher(const CEventWatcher&) = delete;
    CEventWatcher& operator=(const CEventWatcher&) = delete;
    virtual ~CEventWatcher();

    virtual void OnFileLoaded() {}
    virtual void OnGeometryChanged() {}
    virtual void OnStockChanged(std::shared_ptr<CStock>) {}
    virtual void OnUndoChanged(CBrenvikDoc*) {}

    bool IsActive() const { return active; }

private:
    friend void ForEachWatcher(const std::function<void(CEventWatcher*)>& f);
    bool active = false;
};

// Calls f for every active watcher, in registration order, under the list's lock.
void ForEachWatcher(const std::function<void(CEventWatcher*)>& f);

void NotifyFileLoaded();
void NotifyGeometryChanged();
void NotifyStockChanged(std::shared_ptr<CStock> stock);
void NotifyUndoChanged(CBrenvikDoc* doc);
