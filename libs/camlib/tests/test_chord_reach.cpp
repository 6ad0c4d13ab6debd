#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "bv/progress.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"
#include "ChordReach.h"
#include "exact_check.h"
#include "mesh_test_support.h"
#include "safety_kit.h"

// Passes at random angles and places over jagged terrains (every grid corner
// at a height of its own), refined as the finishing refines them: every move
// between the points kept holds the whole cutter within the tolerance of the
// terrain, by the exact check, which samples the moves against the triangles
// and shares no code with the contact kernel. The terrain turns sharply
// between the points a chord is looked at, and the chord check bounds what
// lies between them from its own drops and from those points' heights.
TEST(ChordReach, RefinedPassesOverJaggedTerrainsKeepTheWholeCutterWithinTheTolerance)
{
    constexpr double kTolerance = 0.02;
    const struct {
        const char* name;
        bv::cl_cutter cutter;
    } cutters[] = {{"ball", bv::cl_cutter(1.5, 1.5, 1.5, 6, 1.5, 0)},
                   {"flat", bv::cl_cutter(1.5, 1.5, 0, 6, 1.5, 0)},
                   {"bull-nose", bv::cl_cutter(1.5, 1.5, 0.5, 6, 1.5, 0)}};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const cltest::KitFixture terrain = cltest::JaggedTerrain(100 + seed);
        const auto grid = cltest::MakeGrid(terrain.triangles, 3.0);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> turn(0.0, 3.141592653589793), place(6.0, 14.0);
        for (const auto& c : cutters) {
            // Across the terrain's middle, clear of its bare edges.
            const double angle = turn(random);
            const Point middle(place(random), place(random), 0.0);
            const Point along(std::cos(angle), std::sin(angle), 0.0);
            const Point from = middle - along * 5.0, to = middle + along * 5.0;
            const double step = c.cutter.RadiusAtHeight(kTolerance);
            const int samples = static_cast<int>(std::ceil(from.Distance(to) / step));
            PointHeap heap = PointHeap::Create();
            ProjectedPointList list;
            for (int k = 0; k <= samples; ++k) {
                ProjectedPoint* p = heap.MakeCopy(ProjectedPoint(from + (to - from) * (k / double(samples)) +
                                                                 Point(0, 0, -100)));
                grid->DropCutter(*p, c.cutter, 0);
                list.push_back(p);
            }
            ASSERT_TRUE(RefinePointList(grid.get(), heap, list, kTolerance / GetSampleDivisor(), c.cutter, -100,
                                        bv::progress::Create()));

            cltest::ExactCheck check(terrain.triangles, kTolerance);
            check.SetCutter(c.cutter);
            check.RapidZ(20);
            check.RapidXY(Point(list.front()->p));
            check.Plunge(list.front()->p.z);
            for (const ProjectedPoint* p : list)
                check.Linear(Point(p->p));
            EXPECT_TRUE(check.Within()) << "seed " << seed << ", " << c.name << ": " << check.Describe();
        }
    }
}

namespace {

// A target that counts the drops made onto it.
class CountingTarget : public cam::DropCutterTarget {
public:
    explicit CountingTarget(const cam::DropCutterTarget& inner) : inner_(inner) {}
    bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const override
    {
        ++drops;
        return inner_.DropCutter(point, cutter, flag);
    }
    mutable std::atomic<int> drops{0};

private:
    const cam::DropCutterTarget& inner_;
};

} // namespace

// Points whose reach the caller already knows vouch for the move within the
// tolerance less that reach either side, as a look would: where they and the
// ends vouch for all of it, nothing is dropped; where a gap is left between
// what they vouch for, it is looked at. Known points never vouch for a split
// away: a wall beside the move that the cutter reaches into between them is
// still found.
TEST(ChordReach, KnownPointsSpareTheLooksTheyVouchForAndNoMore)
{
    constexpr double kTol = 0.02;
    const bv::cl_cutter ball(1.5, 1.5, 1.5, 6, 1.5, 0);
    // A floor, and on it a short wall beside the move that the ball reaches
    // into by 0.6 of the tolerance where the move passes it, at x = 0; from
    // 0.24 on either side the ball clears it.
    const auto grid = cltest::MakeGrid(cltest::MakeBoxOnFloor(-0.05, 1.5 - 0.6 * kTol, 0.05, 3.0, 0.0, 5.0), 3.0);
    const Point corners[4] = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    const auto floorOnly = cltest::MakeGrid({{corners[0], corners[1], corners[2]}, {corners[0], corners[2], corners[3]}}, 3.0);
    using Known = ChordReach::Known;
    const struct {
        const char* name;
        bool wall;
        double length; // in tolerances
        std::vector<Known> known;
        bool drops;
        bool split;
    } cases[] = {
        // Quarter points 1.75 tolerances apart, at no reach: the ends and
        // they vouch for every point of the move.
        {"quarters that meet", false, 7.0, {{0.25, 0.0}, {0.5, 0.0}, {0.75, 0.0}}, false, false},
        // At a reach of 0.2 the stretches no longer meet.
        {"quarters with a reach", false, 7.0, {{0.25, 0.2 * kTol}, {0.5, 0.2 * kTol}, {0.75, 0.2 * kTol}}, true,
         false},
        // The midpoint alone leaves the first and last tolerance and a half.
        {"midpoint alone", false, 5.0, {{0.5, 0.0}}, true, false},
        // A known point stating more than the tolerance vouches for nothing.
        {"midpoint beyond the tolerance", false, 3.0, {{0.5, 1.5 * kTol}}, true, false},
        // Known points far from the wall, truthfully at no reach, leave the
        // stretch past it to the looks.
        {"wall between known points", true, 40.0, {{0.05, 0.0}, {0.95, 0.0}}, true, true},
    };
    for (const auto& c : cases) {
        const CountingTarget target(c.wall ? static_cast<const cam::DropCutterTarget&>(*grid) : *floorOnly);
        const ChordReach reach(target, ball, kTol, -100.0);
        const double half = c.length * kTol / 2.0;
        const double part = reach.WhereToSplit(Point(-half, 0.0, 0.0), Point(half, 0.0, 0.0), c.known);
        EXPECT_EQ(target.drops > 0, c.drops) << c.name << ": " << target.drops << " drops";
        EXPECT_EQ(part >= 0.0, c.split) << c.name << ": " << part;
    }
}
