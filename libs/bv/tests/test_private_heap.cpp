#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "bv/platform/private_heap.h"

// Blocks smaller and larger than what a thread takes at a time.
class PrivateHeapBlocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PrivateHeapBlocks, ThreadsAllocateDisjointAlignedRecordsAtOnce)
{
    bv::PrivateHeap heap(GetParam());
    constexpr int kThreads = 8, kEach = 20000;
    std::vector<std::vector<std::uintptr_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k) {
                auto* p = static_cast<std::uint32_t*>(heap.Alloc(16));
                ASSERT_NE(p, nullptr);
                // Writing the whole record shows up under the address sanitizer
                // when two records overlap or a block is too short.
                for (int w = 0; w < 4; ++w)
                    p[w] = static_cast<std::uint32_t>(t);
                got[static_cast<std::size_t>(t)].push_back(reinterpret_cast<std::uintptr_t>(p));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::vector<std::uintptr_t> all;
    for (int t = 0; t < kThreads; ++t) {
        for (std::uintptr_t a : got[static_cast<std::size_t>(t)]) {
            EXPECT_EQ(a % alignof(std::max_align_t), 0u);
            EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(a)[3], static_cast<std::uint32_t>(t));
            all.push_back(a);
        }
    }
    std::sort(all.begin(), all.end());
    for (std::size_t k = 1; k < all.size(); ++k)
        ASSERT_GE(all[k] - all[k - 1], 16u);
    const std::size_t asked = std::size_t{kThreads} * kEach * 16;
    EXPECT_GE(heap.GetReservedBytes(), asked);
    // What each thread holds back unused stays small beside what was asked:
    // the memory estimates count the reserved bytes.
    EXPECT_LE(heap.GetReservedBytes(), asked + kThreads * (std::size_t{64} << 10) + 2 * GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrivateHeapBlocks, ::testing::Values(std::size_t{4096}, std::size_t{1} << 20));

TEST(PrivateHeap, AHeapNeverHandsOutAGoneHeapsMemory)
{
    // One thread fills heaps in turn, as successive calculations do; a new
    // heap may well sit where a gone one was.
    for (int round = 0; round < 8; ++round) {
        bv::PrivateHeap heap;
        auto* p = static_cast<std::uint64_t*>(heap.Alloc(16));
        ASSERT_NE(p, nullptr);
        *p = static_cast<std::uint64_t>(round);
        EXPECT_GT(heap.GetReservedBytes(), 0u);
    }
    bv::PrivateHeap a, b;
    for (int k = 0; k < 1000; ++k) {
        ASSERT_NE(a.Alloc(32), nullptr);
        ASSERT_NE(b.Alloc(32), nullptr);
    }
    EXPECT_EQ(a.GetReservedBytes(), std::size_t{1} << 20);
    EXPECT_EQ(b.GetReservedBytes(), std::size_t{1} << 20);
}

TEST(PrivateHeap, RequestLargerThanABlockGivesNull)
{
    bv::PrivateHeap heap(1024);
    EXPECT_EQ(heap.Alloc(4096), nullptr);
    EXPECT_NE(heap.Alloc(1024), nullptr);
}
