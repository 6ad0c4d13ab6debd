#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "bv/platform/private_heap.h"

TEST(PrivateHeap, ThreadsAllocateDisjointAlignedRecordsAtOnce)
{
    bv::PrivateHeap heap(4096);
    constexpr int kThreads = 8, kEach = 5000;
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
    EXPECT_GE(heap.GetReservedBytes(), std::size_t{kThreads} * kEach * 16);
}

TEST(PrivateHeap, RequestLargerThanABlockGivesNull)
{
    bv::PrivateHeap heap(1024);
    EXPECT_EQ(heap.Alloc(4096), nullptr);
    EXPECT_NE(heap.Alloc(1024), nullptr);
}
