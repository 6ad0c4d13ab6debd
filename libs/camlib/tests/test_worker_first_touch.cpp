#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "bv/FirstTouchAllocator.h"
#include "bv/ThreadPool.h"
#include "failing_allocation.h"

// A worker that allocates a large block writes its pages itself: a pool of
// its own would put a second machine's worth of threads beside the first.
// The block is then its one allocation, with no pool's threads and queue.
TEST(FirstTouchPages, AnAllocationOnAWorkerStartsNoThreads)
{
    // Large enough that its pages are written over as it is allocated.
    constexpr std::size_t kLargeBlock = std::size_t(8) << 20;
    using TouchedBytes = std::vector<uint8_t, bv::FirstTouchAllocator<uint8_t>>;
    bv::ThreadPool pool(2);
    long allocations[2] = {-1, -1};
    bool zeroed[2] = {false, false};
    pool.ParallelFor(
        2,
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                ResetAllocationCount();
                TouchedBytes block(kLargeBlock);
                allocations[i] = AllocationCount();
                zeroed[i] = block.front() == 0 && block[kLargeBlock / 2] == 0 && block.back() == 0;
            }
        },
        1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(allocations[i], 1) << "worker " << i;
        EXPECT_TRUE(zeroed[i]) << "worker " << i;
    }
}

// Whichever allocation of the threads that would write the pages fails, the
// failure reaches the caller and the block goes back.
TEST(FirstTouchPages, AFailedThreadStartFreesTheBlock)
{
    constexpr std::size_t kLargeBlock = std::size_t(8) << 20;
    bv::FirstTouchAllocator<uint8_t> allocator;
    bool allocated = false;
    // The block is the first allocation; the pool's begin with the second.
    for (long fail = 1; fail < 1000 && !allocated; ++fail) {
        const long long before = LiveBytes();
        try {
            FailingAllocation failing(fail);
            uint8_t* block = allocator.allocate(kLargeBlock);
            allocated = true;
            allocator.deallocate(block, kLargeBlock);
        } catch (const std::bad_alloc&) {
        }
        ASSERT_LT(LiveBytes() - before, static_cast<long long>(kLargeBlock / 2)) << "allocation " << fail;
    }
    EXPECT_TRUE(allocated);
}
