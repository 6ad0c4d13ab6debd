/*
 * Checks that equality of change counters covers identity as well as count: a snapshot equals its
 * source until the source is incremented, and again once refreshed. A plain copy takes over the
 * count but not the identity, so it compares unequal even with the same count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bv/changecount.h"

namespace {

TEST(ChangeCount, SnapshotsMatchUntilTheSourceChanges)
{
    changecount source;
    changecount snapshot(source, true);
    EXPECT_TRUE(snapshot == source);
    EXPECT_EQ(source.Increment(), 1);
    EXPECT_FALSE(snapshot == source);
    snapshot.Snapshot(source);
    EXPECT_TRUE(snapshot == source);
    EXPECT_EQ(snapshot.GetCount(), 1);
}

TEST(ChangeCount, CopiesAreNewCounters)
{
    changecount source;
    source.Increment();
    changecount unlocked(source, false);
    changecount plain(source);
    changecount assigned;
    assigned = source;
    for (const changecount* c : {&unlocked, &plain, &assigned}) {
        EXPECT_FALSE(*c == source);
        EXPECT_EQ(c->GetCount(), 1);
    }
}

TEST(ChangeCount, IdsAreConsecutiveAndUniqueAcrossThreads)
{
    changecount a;
    changecount b;
    EXPECT_EQ(b.GetId(), a.GetId() + 1);

    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    // Threads fill separate inner vectors, and the outer one has its full size before they start,
    // so the test needs no lock and a repeated id can come from the counter alone.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(changecount().GetId());
        });
    for (auto& th : threads)
        th.join();
    std::vector<int> all;
    for (auto& v : ids)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
