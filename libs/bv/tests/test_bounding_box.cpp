/*
 * Exercises BoundingBox and its plane counterpart BoundingBox2d: growing, containment,
 * intersection, union, inflating, scaling and comparing. A box starts out invalid with zero
 * corners and becomes valid through its points, so many cases pair a valid box with an invalid
 * one. Validity is kept apart from the corner values, which is why corners and IsValid are checked
 * separately. The tests build their boxes afresh and depend on no order among themselves.
 */
#include <limits>

#include <gtest/gtest.h>

#include "bv/BoundingBox.h"

namespace {

// Compares with IsIdentical because operator== on boxes accepts small differences, which would
// hide a slightly wrong corner.
void ExpectCorners(const BoundingBox& box, const Point& min, const Point& max)
{
    EXPECT_TRUE(box.min.IsIdentical(min)) << box.min;
    EXPECT_TRUE(box.max.IsIdentical(max)) << box.max;
}

BoundingBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return BoundingBox(Point(x0, y0, z0), Point(x1, y1, z1));
}

} // namespace

// An invalid box has zero corners but does not count as a box at the origin: it contains neither
// the origin nor itself, and it meets nothing, not even a box around the origin.
TEST(BoundingBox, EmptyBoxHoldsNothing)
{
    const BoundingBox box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_TRUE(box.GetSize().IsIdentical(Point()));
    EXPECT_TRUE(box.GetCenter().IsIdentical(Point()));
    EXPECT_EQ(box.GetVolume(), 0.0);
    EXPECT_FALSE(box.Contains(Point()));
    EXPECT_FALSE(box.ContainsXY(Point()));
    EXPECT_FALSE(box.Contains(box));
    EXPECT_FALSE(box.IntersectsXY(Box(-1, -1, -1, 1, 1, 1)));
}

TEST(BoundingBox, ExtendGrowsToEveryPoint)
{
    BoundingBox box;
    box.Extend(Point(1, 2, 3));
    box.Extend(-1, 5, 0);
    ExpectCorners(box, Point(-1, 2, 0), Point(1, 5, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_TRUE(box.GetSize().IsIdentical(Point(2, 3, 3)));
    EXPECT_TRUE(box.GetCenter().IsIdentical(Point(0, 3.5, 1.5)));
    // The size is 2 by 3 by 3, hence 18. The centre is halfway between the corners, for example (2
    // + 5) / 2 = 3.5 on y.
    EXPECT_EQ(box.GetVolume(), 18.0);

    // The constructor sorts the two corners on each axis, so they may be given in either order.
    ExpectCorners(Box(1, 1, 1, 0, 0, 0), Point(0, 0, 0), Point(1, 1, 1));

    // A coordinate that is not a number is never taken.
    box.Extend(Point(std::numeric_limits<double>::quiet_NaN(), 3, 1));
    ExpectCorners(box, Point(-1, 2, 0), Point(1, 5, 3));

    BoundingBox other = Box(10, 10, 10, 11, 11, 11);
    other += BoundingBox(); // an invalid box is ignored
    ExpectCorners(other, Point(10, 10, 10), Point(11, 11, 11));
    other += box;
    ExpectCorners(other, Point(-1, 2, 0), Point(11, 11, 11));
    other += Point(0, 0, 20);
    // A single point can move both corners: y 0 lowers the minimum from 2, and z 20 raises the
    // maximum from 11.
    ExpectCorners(other, Point(-1, 0, 0), Point(11, 11, 20));

    other.Reset();
    EXPECT_FALSE(other.IsValid());
    // Reset clears the corners as well as the validity, so no old extent shows through.
    ExpectCorners(other, Point(), Point());
}

TEST(BoundingBox, SingleAxisExtentsAreDiscardedByTheFirstWholeExtend)
{
    BoundingBox box;
    box.ExtendX(5);
    box.ExtendX(2);
    EXPECT_EQ(box.min.x, 2.0);
    EXPECT_EQ(box.max.x, 5.0);
    EXPECT_TRUE(box.xValid);
    EXPECT_FALSE(box.yValid);
    EXPECT_FALSE(box.IsValid());

    // With only x set the box is not yet valid, so this point replaces the x range 2 to 5 instead
    // of joining it. Joining would have left max.x at 5.
    box.Extend(Point(0, 0, 0));
    ExpectCorners(box, Point(), Point());
    EXPECT_TRUE(box.xValid && box.yValid && box.zValid);

    BoundingBox axes;
    axes.ExtendX(1);
    axes.ExtendY(2);
    EXPECT_FALSE(axes.IsValid());
    // The third axis completes the box. Code that extends axis by axis must cover all three before
    // it relies on IsValid.
    axes.ExtendZ(3);
    EXPECT_TRUE(axes.IsValid());
    ExpectCorners(axes, Point(1, 2, 3), Point(1, 2, 3));

    axes.SetMinZ(-1);
    axes.SetMaxZ(4);
    ExpectCorners(axes, Point(1, 2, -1), Point(1, 2, 4));
}

TEST(BoundingBox, ContainmentIncludesTheFaces)
{
    const BoundingBox box = Box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(box.Contains(Point(1, 0.5, 0.5)));
    EXPECT_TRUE(box.Contains(Point(0, 0, 0)));
    EXPECT_FALSE(box.Contains(Point(0.5, 0.5, 1.01)));
    // The XY forms ignore z, so a point above the box still counts as inside, and so does the
    // taller box below.
    EXPECT_TRUE(box.ContainsXY(Point(0.5, 0.5, 1.01)));
    EXPECT_TRUE(box.Contains(Box(0, 0, 0, 1, 1, 1)));
    EXPECT_FALSE(box.Contains(Box(0, 0, 0, 1, 1, 2)));
    EXPECT_TRUE(box.ContainsXY(Box(0, 0, 0, 1, 1, 2)));
    EXPECT_FALSE(box.ContainsXY(BoundingBox()));
}

TEST(BoundingBox, IntersectsXYCountsTouching)
{
    const BoundingBox a = Box(0, 0, 0, 1, 1, 1);
    const struct { BoundingBox other; bool hit; } cases[] = {
        {Box(1, 0, 5, 2, 1, 6), true},       // a shared edge in XY; z apart does not matter
        {Box(1, 1, 0, 2, 2, 1), true},       // a shared corner
        {Box(0.5, 0.5, 0, 3, 3, 1), true},   // overlap
        {Box(1.01, 0, 0, 2, 1, 1), false},   // apart on x
        {Box(0, -2, 0, 1, -0.5, 1), false},  // apart on y
        {Box(-5, -5, 0, 5, 5, 1), true},     // encloses
        {BoundingBox(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.IntersectsXY(c.other), c.hit) << c.other.min << c.other.max;
        // The answer must not depend on which box is asked, and that includes the invalid one.
        EXPECT_EQ(c.other.IntersectsXY(a), c.hit);
    }
}

TEST(BoundingBox, IntersectXY)
{
    // Apart: the gap between the two boxes, at z 0.
    const BoundingBox gap = Box(0, 0, 0, 1, 1, 1).IntersectXY(Box(2, 2, 2, 3, 3, 3));
    ExpectCorners(gap, Point(1, 1, 0), Point(2, 2, 0));

    // x runs from the larger minimum 1 to the smaller maximum 2, and y from 0 to 1. Both z values
    // become 0, although the boxes have z ranges of their own.
    const BoundingBox overlap = Box(0, 0, 5, 2, 2, 6).IntersectXY(Box(1, -1, 0, 3, 1, 1));
    ExpectCorners(overlap, Point(1, 0, 0), Point(2, 1, 0));

    // The same XY ranges keep this box's z range.
    const BoundingBox same = Box(0, 0, 4, 1, 1, 5).IntersectXY(Box(0, 0, -2, 1, 1, 0));
    ExpectCorners(same, Point(0, 0, 4), Point(1, 1, 5));

    const BoundingBox valid = Box(0, 0, 0, 1, 1, 1);
    // An invalid operand is passed over and the other box comes back unchanged, as with Union, so
    // intersecting with an invalid box does not give an invalid one.
    EXPECT_EQ(valid.IntersectXY(BoundingBox()), valid);
    EXPECT_EQ(BoundingBox().IntersectXY(valid), valid);
}

TEST(BoundingBox, UnionInflateScaleAndEquality)
{
    const BoundingBox valid = Box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(valid.Union(BoundingBox()), valid);
    EXPECT_EQ(BoundingBox().Union(valid), valid);
    ExpectCorners(valid.Union(Box(-1, 2, 0.5, 0, 3, 0.5)), Point(-1, 0, 0), Point(1, 3, 1));

    BoundingBox empty;
    // Inflating must not turn an invalid box into a valid one around the origin.
    empty.InflateXY(1);
    EXPECT_FALSE(empty.IsValid());
    ExpectCorners(empty, Point(), Point());
    BoundingBox grown = valid;
    grown.InflateXY(1);
    ExpectCorners(grown, Point(-1, -1, 0), Point(2, 2, 1));

    BoundingBox mirrored = valid;
    // A negative factor leaves the corners unsorted, with min above max on every axis, and the box
    // still counts as valid. Code that scales by a negative factor cannot rely on min being the
    // smaller corner.
    mirrored.Scale(-1);
    ExpectCorners(mirrored, Point(0, 0, 0), Point(-1, -1, -1));
    EXPECT_TRUE(mirrored.IsValid());

    // Equality allows a small difference per coordinate: 5e-6 passes and 2e-5 does not.
    EXPECT_EQ(valid, Box(5e-6, 0, 0, 1, 1, 1 + 5e-6));
    EXPECT_NE(valid, Box(2e-5, 0, 0, 1, 1, 1));
    // The corners are equal here, all zero, so it is validity alone that tells a point-sized box
    // at the origin from an invalid one.
    EXPECT_NE(Box(0, 0, 0, 0, 0, 0), BoundingBox());
    EXPECT_EQ(BoundingBox(), BoundingBox());
}

TEST(BoundingBox2d, SameRulesInThePlane)
{
    BoundingBox2d box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_FALSE(box.Contains(Point2d()));
    box.Extend(Point2d(1, 2));
    box.Extend(-1, 5);
    EXPECT_TRUE(box.min.IsIdentical(Point2d(-1, 2)));
    EXPECT_TRUE(box.max.IsIdentical(Point2d(1, 5)));
    EXPECT_TRUE(box.GetSize().IsIdentical(Point2d(2, 3)));
    EXPECT_TRUE(box.GetCenter().IsIdentical(Point2d(0, 3.5)));
    EXPECT_TRUE(box.Contains(Point2d(1, 5)));
    EXPECT_TRUE(box.ContainsXY(BoundingBox2d(Point2d(0, 3), Point2d(1, 4))));

    const BoundingBox2d a(Point2d(0, 0), Point2d(1, 1)), b(Point2d(2, 2), Point2d(3, 3));
    EXPECT_FALSE(a.Intersects(b));
    EXPECT_TRUE(a.Intersects(BoundingBox2d(Point2d(1, 1), Point2d(2, 2))));
    // As in space, boxes that lie apart give the gap between them, here from (1, 1) to (2, 2),
    // even though Intersects is false.
    const BoundingBox2d gap = a.Intersect(b);
    EXPECT_TRUE(gap.min.IsIdentical(Point2d(1, 1)));
    EXPECT_TRUE(gap.max.IsIdentical(Point2d(2, 2)));
    EXPECT_EQ(a.Union(BoundingBox2d()), a);
    EXPECT_EQ(BoundingBox2d().Intersect(a), a);
    EXPECT_EQ(a.Union(b), BoundingBox2d(Point2d(0, 0), Point2d(3, 3)));

    BoundingBox2d inflated = a;
    inflated.Inflate(1);
    EXPECT_EQ(inflated, BoundingBox2d(Point2d(-1, -1), Point2d(2, 2)));
    BoundingBox2d empty;
    empty.Inflate(1);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_NE(a, BoundingBox2d());

    BoundingBox2d sum;
    // Adding to an invalid box takes over the other box as it is. The point (4, -1) then widens x
    // to 4 and lowers y to -1.
    sum += a;
    sum += Point2d(4, -1);
    EXPECT_EQ(sum, BoundingBox2d(Point2d(0, -1), Point2d(4, 1)));
    // Scaling multiplies the corners about the origin, not about the centre: (0, -1) and (4, 1)
    // become (0, -2) and (8, 2).
    sum.Scale(2);
    EXPECT_EQ(sum, BoundingBox2d(Point2d(0, -2), Point2d(8, 2)));
    sum.Reset();
    EXPECT_FALSE(sum.IsValid());
}
