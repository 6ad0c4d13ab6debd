#include "brenvik/EventWatcher.h"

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

} // namespace

CEventWatcher::CEventWatcher()
{
    WatcherList& list = Watchers();
    std::lock_guard<std::mutex> guard(list.lock);
    if (std::find(list.watchers.begin(), list.watchers.end(), this) == list.watchers.end())
        list.watchers.push_back(this);
    active = true;
}

CEventWatcher::~CEventWatcher()
{
    WatcherList& list = Watchers();
    std::lock_guard<std::mutex> guard(list.lock);
    list.watchers.erase(std::remove(list.watchers.begin(), list.watchers.end(), this), list.watchers.end());
    active = false;
}

void ForEachWatcher(const std::function<void(CEventWatcher*)>& f)
{
    WatcherList& list = Watchers();
    std::lock_guard<std::mutex> guard(list.lock);
    const std::size_t end = list.watchers.size();
    for (std::size_t i = 0; i < end; ++i) {
        CEventWatcher* w = list.watchers[i];
        if (w->active)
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
    ForEachWatcher([&stock](CEventWatcher* w) { w->OnStockChanged(stock); });
}

void NotifyUndoChanged(CBrenvikDoc* doc)
{
    ForEachWatcher([doc](CEventWatcher* w) { w->OnUndoChanged(doc); });
}
