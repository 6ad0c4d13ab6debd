#include "view/ViewChanges.h"

#include <atomic>

#include <wx/app.h>
#include <wx/thread.h>

namespace {

std::atomic<std::uint64_t> viewChanges{0};
thread_local int framesDrawingHere = 0;

// The view looks for changes as the program goes idle. A change made on the
// GUI thread comes with the event that caused it; one made by a worker wakes
// the event loop, which would otherwise sleep until the user moves.
void CountViewChange()
{
    viewChanges.fetch_add(1, std::memory_order_relaxed);
    if (!wxThread::IsMain() && wxTheApp != nullptr)
        wxWakeUpIdle();
}

}  // namespace

void MarkViewChanged()
{
    if (framesDrawingHere == 0)
        CountViewChange();
}

void MarkViewObjectGone() { CountViewChange(); }

std::uint64_t ViewChangeCount() { return viewChanges.load(std::memory_order_relaxed); }

ViewFrameScope::ViewFrameScope() { ++framesDrawingHere; }

ViewFrameScope::~ViewFrameScope() { --framesDrawingHere; }
