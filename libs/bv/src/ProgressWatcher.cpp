/*
 * Polls a progress object until it is done or released, logging a stall when ten consecutive
 * checks see no activity. It holds a strong reference for one tick at a time, so the watcher does
 * not keep the object alive indefinitely.
 */
#include "bv/ProgressWatcher.h"

#include "bv/platform/thread_name.h"
#include "bv/progress.h"
#include "bv/str.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace bv {

void ProgressWatcher(std::weak_ptr<progress> watched, int intervalMs)
{
    // Below 10 the division by ten would give a zero sleep and a busy loop.
    const int interval = std::max(10, intervalMs);
    std::string name = "ProgressWatcher ";
    if (auto p = watched.lock())
        name += WStringToString(p->GetText());
    ScopedThreadName threadName(name);

    int ticks = 0;
    bool active = false;
    for (;;) {
        auto p = watched.lock();
        if (!p || p->IsDone())
            return;
        if (!active)
            active = p->TakeActivity() || active;
        if (++ticks > 9) {
            if (!active)
                spdlog::info("Progress watcher for {} stalled", WStringToString(p->GetText()));
            ticks = 0;
            active = false;
        }
        // The strong reference keeps the object alive for the whole tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(interval / 10));
    }
}

} // namespace bv
