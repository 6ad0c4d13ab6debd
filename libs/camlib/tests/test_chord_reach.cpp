#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bv/progress.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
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
