#include "bv/platform/ProcessPriorityGuard.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The nice step that stands for the "below normal" class.
constexpr int kBelowNormalStep = 5;
constexpr int kLowestNice = 19;

id_t ThreadId() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

ProcessPriorityGuard::ProcessPriorityGuard()
{
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, ThreadId());
    if (current == -1 && errno != 0)
        return;
    const int lowered = std::min(current + kBelowNormalStep, kLowestNice);
    if (lowered == current || setpriority(PRIO_PROCESS, ThreadId(), lowered) != 0)
        return;
    saved = current;
    changed = true;
}

ProcessPriorityGuard::~ProcessPriorityGuard()
{
    // Raising the priority back needs a privilege most users lack; the thread
    // then simply keeps the lower one until it ends.
    if (changed)
        setpriority(PRIO_PROCESS, ThreadId(), saved);
}
