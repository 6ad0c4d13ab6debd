/*
 * Checks that a priority guard made in a worker thread raises that thread's nice value and leaves
 * the main thread's as it was.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "bv/platform/ProcessPriorityGuard.h"

namespace {
// Linux keeps a nice value for each thread, so passing a thread id reads that thread alone.
int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }
}  // namespace

TEST(ProcessPriorityGuard, LowersOnlyTheCallingThread)
{
    const int mainBefore = ThreadNice();
    int inside = 0;
    int before = 0;
    bool changed = false;
    std::thread worker([&] {
        before = ThreadNice();
        ProcessPriorityGuard guard;
        changed = guard.Changed();
        inside = ThreadNice();
        ProcessPriorityGuard nested;  // a second guard never fails
    });
    worker.join();
    EXPECT_EQ(ThreadNice(), mainBefore);
    // 19 is the weakest nice value, so a thread already there cannot be lowered further.
    if (before < 19) {
        EXPECT_TRUE(changed);
        EXPECT_GT(inside, before);
    } else {
        EXPECT_EQ(inside, before);
    }
}
