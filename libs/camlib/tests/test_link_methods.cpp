/*
 * Checks how each linker joins one point to another, by the returned flag and by the points
 * written to the output polyline. Linkers that need surroundings get them through a pointer to a
 * LinkFixture's context, built from a model, a region and a height, so the fixture has to stay
 * alive while its linker is used. A refused link is expected to leave the output empty.
 */
#include <gtest/gtest.h>

#include "bv/Polyline.h"
#include "camlib/LinkMethods.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"

using cltest::LinkFixture;
using cltest::SquareRegion;

namespace {

// A floor at z = 0 over (3..17, -5..25) with a block 5 high over (8..12, 0..20).
std::vector<cltest::Tri> FloorWithRidge()
{
    // The floor reaches 5 past the block on each side, which gives x from 8 - 5 = 3 to 12 + 5 =
    // 17; the off-model cases depend on those edges.
    std::vector<cltest::Tri> t = cltest::MakeBoxOnFloor(8, 0, 12, 20, 0, 5);
    return t;
}

} // namespace

TEST(LinkMethods, DirectLinkerMeasuresIn3D)
{
    // The limit of 5 is inclusive and counts Z: (3, 0, 4) is exactly 5 away and joins. A maxZStep
    // of -1 or 0 still lets a rise of 5 through, while 2 refuses a rise of 2.5 although that link
    // is only about 2.69 long.
    struct Case {
        double maxZStep;
        Point to;
        bool joins;
    } cases[] = {
        {-1, Point(5, 0, 0), true},       {-1, Point(5.0001, 0, 0), false}, {-1, Point(3, 0, 4), true},
        {-1, Point(3, 0, 4.0001), false}, {-1, Point(0, 0, 5), true},       {0, Point(0, 0, 5), true},
        {2, Point(0, 0, 2), true},        {2, Point(1, 0, 2.5), false},
    };
    for (const Case& c : cases) {
        DirectLinker linker(5, c.maxZStep);
        CPolyline out;
        EXPECT_EQ(linker.Link(Point(0, 0, 0), c.to, out), c.joins) << c.to << " " << c.maxZStep;
        EXPECT_EQ(out.Size(), c.joins ? 2 : 0);
        if (c.joins)
            EXPECT_TRUE(out.Last().IsIdentical(c.to));
    }
    CPolyline out;
    EXPECT_FALSE(NoLinker().Link(Point(0, 0, 0), Point(0, 0, 0), out));
    EXPECT_TRUE(out.Empty());
}

TEST(LinkMethods, ParallelPathLinkerFollowsTheSurfaceBetweenItsLimits)
{
    LinkFixture f(FloorWithRidge(), SquareRegion(-5, -5, 25, 25), 3.0);
    ParallelPathLinker linker(&f.context, 15, 1);
    CPolyline out;
    // Too far in Y, then in X: refused before anything is dropped.
    EXPECT_FALSE(linker.Link(Point(4, 10, 0), Point(4, 11.5, 0), out));
    EXPECT_FALSE(linker.Link(Point(4, 10, 0), Point(20, 10, 0), out));
    EXPECT_TRUE(out.Empty());

    // Across the block: on the floor the link stays at the lower end's
    // height, over the block it is held down at the top.
    ASSERT_TRUE(linker.Link(Point(4, 10, 0.5), Point(16, 10, 1.0), out));
    ASSERT_GE(out.Size(), 4);
    double highest = -1e9, lowest = 1e9;
    for (const Point& p : out) {
        highest = std::max(highest, p.z);
        lowest = std::min(lowest, p.z);
        EXPECT_DOUBLE_EQ(p.y, 10.0);
    }
    EXPECT_DOUBLE_EQ(lowest, 0.5);
    // The block is 5 high, so 3.0 is the height given to the fixture, not the surface.
    EXPECT_DOUBLE_EQ(highest, 3.0);
    EXPECT_NEAR(out.First().x, 4, 1e-6);
    EXPECT_NEAR(out.Last().x, 16, 1e-6);

    // Leaving the region fails and leaves nothing behind.
    LinkFixture narrow(FloorWithRidge(), SquareRegion(3, -5, 10, 25), 3.0);
    ParallelPathLinker outside(&narrow.context, 15, 1);
    CPolyline none;
    EXPECT_FALSE(outside.Link(Point(4, 10, 0), Point(16, 10, 0), none));
    EXPECT_TRUE(none.Empty());
}

TEST(LinkMethods, ClearanceLinkerCrossesAboveTheHigherEnd)
{
    LinkFixture f(FloorWithRidge(), SquareRegion(-5, -5, 25, 25), 10.0);
    ClearanceLinker linker(&f.context, 1.0);
    CPolyline out;
    ASSERT_TRUE(linker.Link(Point(4, 2, 0), Point(6, 3, 0.5), out));
    EXPECT_EQ(out.points, (std::vector<Point>{Point(4, 2, 0), Point(4, 2, 1.5), Point(6, 3, 1.5), Point(6, 3, 0.5)}));

    // Each case breaks one condition. The crossing height is the higher end plus 1, so an end at
    // 0.5 needs 1.5 and a top of 1.4 refuses it; from z = 0 the crossing at 1 would hit the block
    // of height 5.
    struct Case {
        const char* why;
        Point from, to;
        double topZ;
        MachineRegion::Polylines region;
    } cases[] = {
        {"above the top", Point(4, 2, 0), Point(6, 2, 0.5), 1.4, SquareRegion(-5, -5, 25, 25)},
        {"the block is higher", Point(4, 2, 0), Point(16, 2, 0), 10, SquareRegion(-5, -5, 25, 25)},
        {"off the model", Point(4, 2, 0), Point(20, 2, 0), 10, SquareRegion(-50, -50, 50, 50)},
        {"first sample off the model", Point(1, 2, 0), Point(6, 2, 0), 10, SquareRegion(-50, -50, 50, 50)},
        {"out of the region", Point(4, 2, 0), Point(6, 2, 0), 10, SquareRegion(3, -5, 5, 25)},
    };
    for (const Case& c : cases) {
        LinkFixture g(FloorWithRidge(), c.region, c.topZ);
        ClearanceLinker refused(&g.context, 1.0);
        CPolyline none;
        EXPECT_FALSE(refused.Link(c.from, c.to, none)) << c.why;
        EXPECT_TRUE(none.Empty()) << c.why;
    }
}
