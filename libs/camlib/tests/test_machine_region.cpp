/*
 * Checks which points a region of boundaries and islands contains, and how named boundaries keep
 * their identity. A region puts its outlines into a fixed orientation when it is built, and the
 * inside test relies on that to let islands cut holes. Heights are ignored by that test.
 */
#include <gtest/gtest.h>

#include "camlib/MachineBoundary.h"
#include "camlib/MachineRegion.h"
#include "region_shapes.h"

using MachineRegion::Polylines;

namespace {

CPolylinef Reversed(CPolylinef p)
{
    p.Reverse();
    return p;
}

}  // namespace

TEST(MachineRegion, NoBoundaryMeansNothingInside)
{
    Polylines empty;
    EXPECT_FALSE(empty.HasBoundary());
    EXPECT_FALSE(empty.IsInside(Point(0, 0, 0)));
    EXPECT_FALSE(empty.GetBoundingBox().IsValid());

    // An island can just take away from a boundary, so islands alone contain nothing.
    Polylines islandsOnly({}, {RectOutlinef(-10, -10, 10, 10)});
    EXPECT_FALSE(islandsOnly.IsInside(Point(0, 0, 0)));
}

TEST(MachineRegion, IslandsCutHolesAndOverlapsStayInside)
{
    // The boundaries overlap from 50 to 100 in x and y. Even-odd counting would make that square a
    // hole; here it has to stay inside.
    const Polylines region({RectOutlinef(0, 0, 100, 100), RectOutlinef(50, 50, 150, 150)},
                           {RectOutlinef(10, 10, 30, 30)});
    struct {
        Point p;
        bool inside;
    } cases[] = {
        {{5, 5, 0}, true},       // boundary only
        {{20, 20, 0}, false},    // boundary and island
        {{75, 75, 0}, true},     // both boundaries
        {{125, 125, 0}, true},   // second boundary
        {{125, 25, 0}, false},   // outside both
        {{5, 5, -50}, true},     // height plays no part
    };
    for (const auto& c : cases)
        EXPECT_EQ(region.IsInside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(MachineRegion, OrientationsAreNormalised)
{
    // A clockwise boundary and a counter-clockwise island would cancel each other
    // out everywhere; normalised, the island is a hole in the boundary.
    const Polylines region({Reversed(RectOutlinef(0, 0, 100, 100))}, {RectOutlinef(10, 10, 30, 30)});
    EXPECT_EQ(region.boundaries[0].Orientation(), 1);
    EXPECT_EQ(region.islands[0].Orientation(), -1);
    EXPECT_TRUE(region.IsInside(Point(50, 50, 0)));
    EXPECT_FALSE(region.IsInside(Point(20, 20, 0)));

    // Outlines that already run the right way keep their points unchanged, including the starting
    // point.
    const Polylines kept({RectOutlinef(0, 0, 1, 1)}, {Reversed(RectOutlinef(0, 0, 1, 1))});
    EXPECT_EQ(kept.boundaries[0].points, RectOutlinef(0, 0, 1, 1).points);
    EXPECT_EQ(kept.islands[0].points, Reversed(RectOutlinef(0, 0, 1, 1)).points);
}

TEST(MachineRegion, TranslateMovesEveryOutline)
{
    Polylines region({RectOutlinef(0, 0, 10, 10)}, {RectOutlinef(2, 2, 4, 4)});
    region.Translate(Point(100, 0, 0));
    // Moved back by 100 these are (5, 8), in the boundary but clear of the island, and (3, 3), in
    // the island; so both outlines must have moved.
    EXPECT_TRUE(region.IsInside(Point(105, 8, 0)));
    EXPECT_FALSE(region.IsInside(Point(103, 3, 0)));
    EXPECT_FALSE(region.IsInside(Point(5, 5, 0)));
    const BoundingBox box = region.GetBoundingBox();
    EXPECT_EQ(box.GetMin(), Point(100, 0, 0));
    EXPECT_EQ(box.GetMax(), Point(110, 10, 0));
    EXPECT_EQ(region.GetName(), "Polyline Region");
    region.Clear();
    EXPECT_FALSE(region.HasBoundary());
}

TEST(MachineBoundary, EachEntryHasItsOwnIdentityAndCopiesKeepIt)
{
    // Equal outlines still get different identities, whereas the copy below shares its source's.
    const MachineBoundary a(RectOutline(0, 0, 1, 1));
    const MachineBoundary b(RectOutline(0, 0, 1, 1), L"clamp");
    EXPECT_EQ(a.GetUUID().size(), 64u);
    EXPECT_NE(a.GetUUID(), b.GetUUID());
    EXPECT_TRUE(a.GetName().empty());
    EXPECT_EQ(b.GetName(), L"clamp");
    const MachineBoundary copy(a);
    EXPECT_EQ(copy.GetUUID(), a.GetUUID());
    EXPECT_EQ(copy.GetPolyline().points, a.GetPolyline().points);
}
