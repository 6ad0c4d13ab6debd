#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/progress.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// Work that takes a megabyte at a time, touching every page, until its
// progress is cancelled or it holds `most`; returns what it took. The watcher
// samples after each megabyte, as its own thread would some time after: the
// watch's verdict then comes at the same point of the work at any load,
// where a busy machine could leave the watcher's thread asleep until the
// work had taken all it meant to.
std::uint64_t AllocateSteadily(bv::progress& progress, std::uint64_t most)
{
    std::vector<std::unique_ptr<char[]>> kept;
    std::uint64_t taken = 0;
    while (!progress.IsCancelled() && taken < most) {
        kept.emplace_back(new char[kMiB]);
        std::memset(kept.back().get(), 1, kMiB);
        taken += kMiB;
        bv::SampleMemoryNow();
    }
    return taken;
}

// A played computer on which the watch stops work once it has taken `growth`.
std::uint64_t ComputerStoppingAfter(std::uint64_t growth)
{
    std::uint64_t computer = growth;
    while (bv::MemoryWatchLimit(computer) < growth)
        computer += kMiB;
    return computer;
}

} // namespace

TEST(MemoryWatch, StopsWorkNearingWhatTheComputerHoldsAsCancelDoes)
{
    const bv::ScopedComputerMemory computer(ComputerStoppingAfter(100 * kMiB));
    const auto progress = bv::progress::Create();
    bv::MemoryWatch watch(progress);
    const std::uint64_t taken = AllocateSteadily(*progress, 600 * kMiB);
    watch.Finish();
    EXPECT_TRUE(progress->IsCancelled());
    EXPECT_TRUE(watch.Stopped());
    EXPECT_LT(taken, 600 * kMiB);
    const std::string message = watch.Message("The calculation");
    EXPECT_EQ(message.rfind("The calculation stopped: the program was about to run out of memory (it held ", 0), 0u)
        << message;
    EXPECT_NE(message.find(" of this computer's 112 MB)."), std::string::npos) << message;
}

TEST(MemoryWatch, LeavesWorkThatFitsAlone)
{
    const bv::ScopedComputerMemory computer(ComputerStoppingAfter(400 * kMiB));
    const auto progress = bv::progress::Create();
    bv::MemoryWatch watch(progress);
    EXPECT_EQ(AllocateSteadily(*progress, 50 * kMiB), 50 * kMiB);
    bv::SampleMemoryNow();
    watch.Finish();
    EXPECT_FALSE(progress->IsCancelled());
    EXPECT_FALSE(watch.Stopped());
    EXPECT_EQ(watch.Message("The calculation"), "");
}

// A program that already holds past the usual limit (a large model and its
// toolpaths) may still save: the watch lets the work take half of what is
// left, and stops it there.
TEST(MemoryWatch, WorkStartedPastTheLimitMayUseHalfOfWhatIsLeft)
{
    const std::uint64_t computer = 16 * 1024 * kMiB;
    EXPECT_EQ(bv::MemoryWatchLimit(computer, 4 * 1024 * kMiB), bv::MemoryWatchLimit(computer));
    EXPECT_EQ(bv::MemoryWatchLimit(computer, 15 * 1024 * kMiB), 15 * 1024 * kMiB + 512 * kMiB);
    EXPECT_EQ(bv::MemoryWatchLimit(computer, 17 * 1024 * kMiB), 17 * 1024 * kMiB);

    // A sanitizer's shadow memory may double what each allocation costs: the
    // room left (some 200 MB) is well beyond what the first 20 MB take.
    const bv::ScopedComputerMemory played(4096 * kMiB);
    const bv::ScopedProcessMemory held(bv::MemoryWatchLimit(4096 * kMiB) + 10 * kMiB);
    const auto progress = bv::progress::Create();
    bv::MemoryWatch watch(progress);
    EXPECT_EQ(AllocateSteadily(*progress, 20 * kMiB), 20 * kMiB);
    bv::SampleMemoryNow();
    EXPECT_FALSE(progress->IsCancelled());
    AllocateSteadily(*progress, 400 * kMiB);
    watch.Finish();
    EXPECT_TRUE(watch.Stopped());
}

TEST(MemoryWatch, FailedAllocationsAreNamedAsMemory)
{
    const bv::ScopedComputerMemory computer(16 * 1024 * kMiB);
    const std::string head = "Opening the job stopped: the program was about to run out of memory (it held ";
    for (const auto& failure : {std::make_exception_ptr(std::bad_alloc()),
                                std::make_exception_ptr(std::length_error("vector::reserve"))})
        EXPECT_EQ(bv::MemoryFailureMessage("Opening the job", failure).rfind(head, 0), 0u);
    EXPECT_EQ(bv::MemoryFailureMessage("Opening the job", std::make_exception_ptr(std::runtime_error("disk"))), "");
    EXPECT_EQ(bv::MemoryFailureMessage("Opening the job", nullptr), "");
}
