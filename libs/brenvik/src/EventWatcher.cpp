#include "brenvik/EventWatcher.h"

#include "bv/InternalCheck.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct WatcherList {
    std::mutex lock;
    std::vector<CEventWatcher*> watchers;
};

WatcherList& Watchers()
{
    static WatcherList list;
    return list;
}

// The list's mutex is not recursive and a walk holds it while handlers run, so
// the walking thread must know it is inside a walk: taking the mutex again
// would deadlock, and erasing an entry would shift the entries still to come.
thread_local bool walking = false;

// Ends a walk: entries nulled by watchers destroyed meanwhile are dropped.
struct WalkGuard {
    WatcherList& list;
    explicit WalkGuard(WatcherList& l) : list(l) { walking = true; }
    ~WalkGuard()
    {
        walking = false;
        list.watchers.erase(std::remove(list.watchers.begin(), list.watchers.end(), nullptr), list.watchers.end());
    }
};

} // namespace

CEventWatcher::CEventWatcher()
{
    active = true;
    WatcherList& list = Watchers();
    const auto add = [&] {
        if (std::find(list.watchers.begin(), list.watchers.end(), this) == list.watchers.end())
            list.watchers.push_back(this);
    };
    if (walking) {
        // The walk owns the lock and stops at the end it found, so the new
        // watcher is simply not called by it.
        BV_VERIFY(false, "an event handler created a watcher");
        add();
    } else {
        std::lock_guard<std::mutex> guard(list.lock);
        add();
    }
    active = true;
}

CEventWatcher::~CEventWatcher()
{
    WatcherList& list = Watchers();
    if (walking) {
        BV_VERIFY(false, "an event handler destroyed a watcher");
        // Nulled, not erased: the walk goes on by index. The walk drops the entry when it ends.
        std::replace(list.watchers.begin(), list.watchers.end(), this, static_cast<CEventWatcher*>(nullptr));
    } else {
        std::lock_guard<std::mutex> guard(list.lock);
        list.watchers.erase(std::remove(list.watchers.begin(), list.watchers.end(), this), list.watchers.end());
    }
    active = false;
}

void ForEachWatcher(const std::function<void(CEventWatcher*)>& f)
{
    if (walking) {
        BV_VERIFY(false, "an event handler raised another event");
        return;
    }
    WatcherList& list = Watchers();
    std::lock_guard<std::mutex> guard(list.lock);
    WalkGuard walk(list);
    const std::size_t end = list.watchers.size();
    for (std::size_t i = 0; i < end; ++i) {
        CEventWatcher* w = list.watchers[i];
        if (w && w->active)
            f(w);
    }
}

void NotifyFileLoaded()
{
    ForEachWatcher([](CEventWatcher* w) { w->OnFileLoaded(); });
}

void NotifyGeometryChanged()
{
    ForEachWatcher([](CEventWatcher* w) { w->OnGeometryChanged(); });
}

void NotifyStockChanged(std::shared_ptr<CStock> stock)
{
    // Each watcher gets its own copy of the pointer to the one stock object.
    ForEachWatcher([&stock](CEventWatcher* w) { w->OnStockChanged(stock); });
}

void NotifyUndoChanged(CBrenvikDoc* doc)
{
    ForEachWatcher([doc](CEventWatcher* w) { w->OnUndoChanged(doc); });
}
