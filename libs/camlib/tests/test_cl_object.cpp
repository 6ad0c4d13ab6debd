/*
 * Builds cutter-location points, lines and triangles from literal coordinates and checks what
 * their constructors derive and what their common interface answers. The first tests cover derived
 * state: ends and corners sorted by height, slope, length, unit normal, and the level and steep
 * flags with their tolerances. The later ones treat the three kinds alike, through identity, kind
 * queries, copying and the two XY tests, IsNear and IsInBox2D. Each test makes its own objects, so
 * no state passes between them and their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "camlib/cl_object.h"

using bv::cl_line;
using bv::cl_obj_point;
using bv::cl_triangle;

TEST(ClLine, ZeroLengthThrowsTheText)
{
    try {
        // The exception is a plain C string, so the handler takes const char* and can compare its
        // text, which EXPECT_THROW could not do.
        cl_line line(Point(1, 2, 3), Point(1, 2, 3), Point(0, 0, 1), 1e-6);
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "bv::cl_line::cl_line() length is zero");
    }
}

TEST(ClLine, StoresTheLowerEndFirstAndItsSlope)
{
    // The higher end is given first, so P0 and P1 must come out swapped. Length is the root of 9 +
    // 16 + 9 = 34; slope is the rise of 3 over the XY length of 5.
    const cl_line s(Point(3, 4, 5), Point(0, 0, 2), Point(0, 0, 1), 1e-6);
    EXPECT_TRUE(s.GetP0().IsIdentical(Pointf(0, 0, 2)));
    EXPECT_TRUE(s.GetP1().IsIdentical(Pointf(3, 4, 5)));
    EXPECT_FLOAT_EQ(s.GetLength(), std::sqrt(34.0f));
    EXPECT_NEAR(s.GetSlope(), 3.0 / 5.0, 1e-6);
    EXPECT_NEAR(s.GetDirection().Length(), 1.0, 1e-6);
    EXPECT_FALSE(s.IsHorizontal());
    EXPECT_FALSE(s.IsVertical());
    EXPECT_EQ(s.GetMinZ(), 2.0f);
    EXPECT_EQ(s.GetMaxZ(), 5.0f);
}

TEST(ClLine, HorizontalAndVerticalWithinTheTolerance)
{
    // With the tolerance of 1e-3, a rise of 1e-4 over 2 counts as horizontal but keeps its true
    // slope of 5e-5. An XY extent of 1e-4 counts as vertical, and the slope is then the fixed
    // 100000, not the quotient 3 / 1e-4 = 30000.
    const struct {
        Point a, b;
        bool horizontal, vertical;
        float slope;
    } cases[] = {
        {Point(0, 0, 1), Point(2, 0, 1), true, false, 0.0f},
        {Point(0, 0, 1), Point(2, 0, 1 + 1e-4), true, false, 5e-5f},
        {Point(0, 0, 0), Point(0, 0, 3), false, true, 100000.0f},
        {Point(0, 0, 0), Point(1e-4, 0, 3), false, true, 100000.0f},
    };
    for (const auto& c : cases) {
        const cl_line s(c.a, c.b, Point(0, 0, 1), 1e-3);
        EXPECT_EQ(s.IsHorizontal(), c.horizontal);
        EXPECT_EQ(s.IsVertical(), c.vertical);
        EXPECT_NEAR(s.GetSlope(), c.slope, 1e-6);
    }
}

TEST(ClTriangle, SortsByHeightAndPointsItsNormalUp)
{
    // Clockwise seen from above: the cross product points down and is turned.
    const cl_triangle t(Point(0, 0, 3), Point(0, 1, 1), Point(1, 0, 2));
    EXPECT_EQ(t.GetV0().z, 1.0f);
    EXPECT_EQ(t.GetV1().z, 2.0f);
    EXPECT_EQ(t.GetV2().z, 3.0f);
    // From the sorted corners the cross product is (-1, -2, -1); turned and normalized, its z is 1
    // / sqrt(6), about 0.41.
    EXPECT_GT(t.GetNormal().z, 0.0f);
    EXPECT_NEAR(t.GetNormal().Length(), 1.0, 1e-6);
    EXPECT_FALSE(t.IsHorizontal());
    EXPECT_FALSE(t.IsVertical());
}

TEST(ClTriangle, FlagsLevelSteepAndDegenerateFacets)
{
    const cl_triangle level(Point(0, 0, 2), Point(1, 0, 2), Point(0, 1, 2));
    EXPECT_TRUE(level.IsHorizontal());
    EXPECT_EQ(level.GetNormal().z, 1.0f);

    const cl_triangle wall(Point(0, 0, 0), Point(1, 0, 0), Point(0, 0, 1));
    EXPECT_TRUE(wall.IsVertical());

    // Corners on one line span no area, so there is no direction to normalize: the normal stays
    // zero and the facet counts as vertical.
    const cl_triangle collinear(Point(0, 0, 0), Point(1, 1, 1), Point(2, 2, 2));
    EXPECT_TRUE(collinear.IsVertical());
    EXPECT_TRUE(collinear.GetNormal().IsIdentical(Pointf(0, 0, 0)));

    // Corners at one height within 1e-8, yet on a sliver that small the
    // normal leans far over: treated as level with an exactly vertical normal.
    const cl_triangle nearlyLevel(Point(0, 0, 0), Point(1e-8, 0, 5e-9), Point(0, 1e-8, 0));
    // The same footprint with a rise of 6e-8 is past the height limit and keeps its leaning
    // normal, with z near 0.16. The rise of 5e-9 would give about 0.89 if it were computed, yet
    // must come out as exactly 1.
    EXPECT_LT(cl_triangle(Point(0, 0, 0), Point(1e-8, 0, 6e-8), Point(0, 1e-8, 0)).GetNormal().z, 0.99f);
    EXPECT_TRUE(nearlyLevel.IsHorizontal());
    EXPECT_TRUE(nearlyLevel.GetNormal().IsIdentical(Pointf(0, 0, 1)));
}

TEST(ClObject, IdentityAndKinds)
{
    const cl_obj_point p(Point(1, 2, 3), Point(0, 0, 1));
    const cl_obj_point pNear(Point(1, 2, 3 + 5e-6), Point(1, 0, 0));
    const cl_line s(Point(0, 0, 0), Point(1, 1, 1), Point(0, 0, 1), 1e-6);
    const cl_line sReversed(Point(1, 1, 1), Point(0, 0, 0), Point(0, 0, 1), 1e-6);
    const cl_triangle t(Point(0, 0, 0), Point(1, 0, 1), Point(0, 1, 2));
    const cl_triangle tOtherOrder(Point(0, 1, 2), Point(0, 0, 0), Point(1, 0, 1));

    // The normals differ and the heights are 5e-6 apart: identity looks at position within a
    // tolerance and ignores the normal.
    EXPECT_TRUE(p.IsSame(pNear));
    EXPECT_FALSE(p.IsSame(s));
    EXPECT_TRUE(s.IsSame(sReversed)); // both keep the lower end first
    EXPECT_FALSE(s.IsSame(t));
    EXPECT_TRUE(t.IsSame(tOtherOrder)); // both sorted by height
    EXPECT_FALSE(t.IsSame(p));

    // A kind query returns the object itself for its own kind and null for the others.
    EXPECT_EQ(p.AsPoint(), &p);
    EXPECT_EQ(p.AsLine(), nullptr);
    EXPECT_EQ(s.AsLine(), &s);
    EXPECT_EQ(s.AsTriangle(), nullptr);
    EXPECT_EQ(t.AsTriangle(), &t);
    EXPECT_EQ(t.AsPoint(), nullptr);

    EXPECT_EQ(p.GetMemorySize(), 48);
    EXPECT_EQ(s.GetMemorySize(), 80);
    EXPECT_EQ(t.GetMemorySize(), 72);
}

TEST(ClObject, CopiesKeepFlagsNormalAndGeometry)
{
    cl_line s(Point(0, 0, 0), Point(2, 0, 1), Point(0.6, 0, 0.8), 1e-6);
    s.SetFlagged(true);
    s.SetExtra(true);
    const cl_line copy = s;
    EXPECT_TRUE(copy.IsFlagged());
    EXPECT_TRUE(copy.IsExtra());
    EXPECT_EQ(copy.GetFlags(), s.GetFlags());
    EXPECT_TRUE(copy.GetNormal().IsIdentical(s.GetNormal()));
    // Compared byte by byte, so a copy that is merely within tolerance fails.
    EXPECT_EQ(std::memcmp(&copy.GetP0(), &s.GetP0(), sizeof(Pointf)), 0);
    EXPECT_TRUE(copy.GetDirection().IsIdentical(s.GetDirection()));
    EXPECT_EQ(copy.GetSlope(), s.GetSlope());
    EXPECT_EQ(copy.GetLength(), s.GetLength());

    cl_triangle t(Point(0, 0, 0), Point(1, 0, 1), Point(0, 1, 2));
    t.SetFlagged(true);
    // The target starts as a level facet, so an assignment that left its old horizontal flag in
    // place would show.
    cl_triangle other(Point(5, 5, 5), Point(6, 5, 5), Point(5, 6, 5));
    other = t;
    EXPECT_TRUE(other.IsFlagged());
    EXPECT_FALSE(other.IsHorizontal());
    EXPECT_TRUE(other.IsSame(t));
    t.SetFlagged(false);
    EXPECT_FALSE(t.IsFlagged());
}

TEST(ClObject, IsNear)
{
    const cl_obj_point p(Point(1, 1, 0), Point(0, 0, 1));
    EXPECT_TRUE(p.IsNear(Point2d(1, 2), 1.0));
    EXPECT_FALSE(p.IsNear(Point2d(1, 2.001), 1.0));
    // The limit is inclusive, so a radius of zero still accepts the point itself.
    EXPECT_TRUE(p.IsNear(Point2d(1, 1), 0.0));

    const cl_line s(Point(0, 0, 0), Point(4, 0, 1), Point(0, 0, 1), 1e-6);
    EXPECT_TRUE(s.IsNear(Point2d(2, 1), 1.0));
    EXPECT_FALSE(s.IsNear(Point2d(2, 1.01), 1.0));
    EXPECT_FALSE(s.IsNear(Point2d(5.01, 0), 1.0)); // beyond the end
    // Past the end the distance is taken to the end point: sqrt(0.99² + 0.1²) is about 0.995, just
    // within 1.
    EXPECT_TRUE(s.IsNear(Point2d(4.99, 0.1), 1.0));

    const cl_triangle t(Point(0, 0, 0), Point(4, 0, 0), Point(0, 4, 1));
    EXPECT_TRUE(t.IsNear(Point2d(1, 1), 0.0)); // inside
    EXPECT_TRUE(t.IsNear(Point2d(2, -0.5), 0.5));
    EXPECT_FALSE(t.IsNear(Point2d(2, -0.6), 0.5));
    // The nearest edge lies on x + y = 4, about 1.41 away.
    EXPECT_FALSE(t.IsNear(Point2d(3, 3), 0.5));
}

TEST(ClObject, IsInBox2D)
{
    const Point2d lo(0, 0), hi(1, 1);
    // The box is closed, so x = 1 on its side counts, and the height of 7 plays no part.
    EXPECT_TRUE(cl_obj_point(Point(1, 0.5, 7), Point(0, 0, 1)).IsInBox2D(lo, hi));
    EXPECT_FALSE(cl_obj_point(Point(1.01, 0.5, 7), Point(0, 0, 1)).IsInBox2D(lo, hi));

    // Crossing the box without an end inside it.
    EXPECT_TRUE(cl_line(Point(-1, 0.5, 0), Point(2, 0.7, 1), Point(0, 0, 1), 1e-6).IsInBox2D(lo, hi));
    EXPECT_TRUE(cl_line(Point(0.5, 0.5, 0), Point(0.6, 0.6, 1), Point(0, 0, 1), 1e-6).IsInBox2D(lo, hi));
    EXPECT_FALSE(cl_line(Point(-1, 2, 0), Point(2, 1.5, 1), Point(0, 0, 1), 1e-6).IsInBox2D(lo, hi));

    // A triangle that holds the whole box.
    EXPECT_TRUE(cl_triangle(Point(-5, -5, 0), Point(10, -5, 0), Point(-5, 10, 1)).IsInBox2D(lo, hi));
    EXPECT_FALSE(cl_triangle(Point(2, 2, 0), Point(3, 2, 0), Point(2, 3, 1)).IsInBox2D(lo, hi));
}
