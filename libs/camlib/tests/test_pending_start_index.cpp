#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PendingStartIndex.h"

namespace {

// The greedy walk a linker takes: from the origin to the nearest pending
// start, which is then placed, and on from there; as a full scan finds it.
std::vector<int> WalkByScan(const std::vector<Point>& starts)
{
    std::vector<char> alive(starts.size(), 1);
    std::vector<int> walk;
    Point at(0, 0, 0);
    for (std::size_t left = starts.size(); left > 0; --left) {
        int best = -1;
        double bestDistance = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const double d = at.DistanceSquared(starts[i]);
            if (alive[i] && (best < 0 || d < bestDistance))
                best = static_cast<int>(i), bestDistance = d;
        }
        walk.push_back(best);
        alive[static_cast<std::size_t>(best)] = 0;
        at = starts[static_cast<std::size_t>(best)];
    }
    return walk;
}

}  // namespace

// Starts strewn at random, on a lattice (where many lie at equal distances,
// the lowest index winning), in a cluster with one start far away, and all in
// one line: the index walks as the full scan does, measuring a few starts a
// step however far the stray start lies.
TEST(PendingStartIndex, WalksAsAFullScanAndMeasuresAFewStartsAStep)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<double> at(0, 100);
    std::uniform_int_distribution<int> lattice(0, 20);
    std::vector<Point> strewn, grid, stray, line;
    for (int i = 0; i < 1500; ++i) {
        strewn.emplace_back(at(random), at(random), at(random) / 10);
        grid.emplace_back(lattice(random), lattice(random), 0);
        stray.emplace_back(at(random) / 10, at(random) / 10, 0);
        line.emplace_back(at(random), 5, 0);
    }
    stray.emplace_back(1e9, -1e9, 0);
    const struct {
        const char* what;
        const std::vector<Point>& starts;
    } cases[] = {{"strewn", strewn}, {"lattice", grid}, {"a stray start", stray}, {"one line", line}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingStartIndex index(c.starts);
        std::vector<int> walk;
        Point from(0, 0, 0);
        while (index.Remaining() > 0) {
            double distance = 0;
            const int next = index.Nearest(from, distance);
            ASSERT_GE(next, 0);
            EXPECT_EQ(distance, from.DistanceSquared(c.starts[static_cast<std::size_t>(next)]));
            walk.push_back(next);
            index.Remove(next);
            from = c.starts[static_cast<std::size_t>(next)];
        }
        double none = 0;
        EXPECT_EQ(index.Nearest(from, none), -1);
        EXPECT_EQ(walk, WalkByScan(c.starts));
        EXPECT_LT(index.Measured(), 200 * c.starts.size());
    }
}
