/*
 * Checks CPolyline2d on small shapes whose areas, distances and positions can be worked out by
 * hand: measuring, nearest searches, editing, simplifying and placing points along the length.
 * Inputs are built by Make2d and results are read back through the accessors or the returned
 * index, fraction or count. Much of the attention goes to empty, single-point and zero-length
 * input, where the methods answer with differing fallback values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bv/Exception.h"
#include "bv/Polyline2d.h"

namespace {

// Points are added in list order and the ring is not closed.
CPolyline2d Make2d(std::initializer_list<Point2d> pts)
{
    CPolyline2d p;
    for (const Point2d& q : pts)
        p.Add(q);
    return p;
}

CPolyline2d UnitSquare() { return Make2d({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }

void ExpectPoint2d(const Point2d& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-12);
    EXPECT_NEAR(actual.y, y, 1e-12);
}

}  // namespace

TEST(Polyline2d, OrientationAreaAndWinding)
{
    CPolyline2d square = UnitSquare();
    EXPECT_EQ(square.Orientation(), 1);
    EXPECT_DOUBLE_EQ(square.Area(), 1);
    EXPECT_EQ(square.WindingNumber({0.5, 0.5}), 1);
    EXPECT_EQ(square.WindingNumber({2, 0.5}), 0);
    square.Reverse();
    EXPECT_EQ(square.Orientation(), -1);
    // The area carries no sign: it stays 1 after the reversal, while the orientation and the
    // winding number both change theirs.
    EXPECT_DOUBLE_EQ(square.Area(), 1);
    EXPECT_EQ(square.WindingNumber({0.5, 0.5}), -1);
    EXPECT_TRUE(square.MakeCCW());
    EXPECT_EQ(square.Orientation(), 1);

    // Zero area is reversed by MakeCW and still reports failure.
    CPolyline2d flat = Make2d({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FALSE(flat.MakeCW());
    EXPECT_DOUBLE_EQ(flat.First().x, 2);
    EXPECT_EQ(Make2d({{0, 0}, {1, 0}}).Orientation(), 0);
}

TEST(Polyline2d, LowestPointAndNearestSearches)
{
    // Points 0 and 1 tie on y, and the larger x wins.
    EXPECT_EQ(Make2d({{0, 0}, {1, 0}, {1, 1}}).LowestPointIndex(), 1);
    EXPECT_EQ(Make2d({{0, 1}, {5, -1}, {1, -2}}).LowestPointIndex(), 2);

    const CPolyline2d square = UnitSquare();
    // The open form ignores the closing side; the closed form finds it (index n).
    EXPECT_EQ(square.ClosestSegmentIndex({-0.1, 0.5}, false), 0);
    EXPECT_EQ(square.ClosestSegmentIndex({-0.1, 0.5}, true), 4);
    // A side is named by the index of its end vertex, so 2 is the side from (1, 0) to (1, 1). That
    // is why the closing side has index 4 in a ring of four points.
    EXPECT_EQ(square.ClosestSegmentIndex({1.2, 0.5}, false), 2);

    ExpectPoint2d(square.ClosestPoint({0.5, -3}), 0.5, 0);
    // One point forms no segment, so the result is (0, 0) and not the point itself.
    ExpectPoint2d(Make2d({{1, 1}}).ClosestPoint({5, 5}), 0, 0);
    EXPECT_EQ(square.ClosestPointIndex(Point2d(0.9, 0.8)), 2);
    // The height of a 3D query point plays no part, so (0, 1) at index 3 is nearest.
    EXPECT_EQ(square.ClosestPointIndex(Point(0.1, 0.9, 7)), 3);

    EXPECT_DOUBLE_EQ(square.Distance({0.5, -2}), 2);
    // Distance needs a segment too, and answers -1 for a single point.
    EXPECT_EQ(Make2d({{1, 1}}).Distance({0, 0}), -1);
    EXPECT_TRUE(square.IsNear({0.5, -0.05}, 0.1));
    EXPECT_FALSE(square.IsNear({0.5, -0.2}, 0.1));

    const CPolyline2d shifted = Make2d({{0, 2}, {1, 2}});
    EXPECT_DOUBLE_EQ(Make2d({{0, 0}, {1, 0}}).MaxDistance(shifted), 2);
    EXPECT_EQ(Make2d({{0, 0}}).MaxDistance(Make2d({{5, 5}})), -1);
    EXPECT_EQ(CPolyline2d().MaxDistance(shifted), -1);

    // The foot is (1, 0), inside the segment, and the distance 0.5 is below 0.6. The next case is
    // only 1 away from the end b and still fails, because its foot lies outside.
    EXPECT_TRUE(IsNearSegment({0, 0}, {2, 0}, {1, 0.5}, 0.6));
    EXPECT_FALSE(IsNearSegment({0, 0}, {2, 0}, {3, 0}, 2));  // the foot falls past b
    // A segment without length has no direction to project on, so even a point lying on it is not
    // near.
    EXPECT_FALSE(IsNearSegment({0, 0}, {0, 0}, {0, 0}, 1));
}

TEST(Polyline2d, EditingOperations)
{
    // The last point already repeats the first exactly, so Close adds nothing. In the next
    // polyline it is off by 0.000001, and the exact start is appended.
    CPolyline2d p = Make2d({{0, 0}, {1, 0}, {0, 0}});
    p.Close();
    EXPECT_EQ(p.Size(), 3);
    CPolyline2d q = Make2d({{0, 0}, {1, 0}, {0.000001, 0}});
    q.Close();
    ASSERT_EQ(q.Size(), 4);
    EXPECT_TRUE(q.Last().IsIdentical(Point2d(0, 0)));

    CPolyline2d three = Make2d({{0, 0}, {1, 0}, {2, 0}});
    three.Trim(2);
    EXPECT_EQ(three.Size(), 2);
    try {
        three.Trim(2);
        // Makes the test fail if Trim returns normally, since the catch block would then be
        // skipped along with its check.
        FAIL() << "Trim past the end must throw";
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.message, "CPolyline2d::Trim(), index >= size");
    }
    EXPECT_EQ(three.Size(), 2);

    CPolyline2d abcd = Make2d({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    abcd.SetStart(2);
    EXPECT_DOUBLE_EQ(abcd.At(0).x, 2);
    EXPECT_DOUBLE_EQ(abcd.At(3).x, 1);

    abcd.RemoveLast();
    EXPECT_EQ(abcd.Size(), 3);
    CPolyline2d empty;
    // Removing from an empty list does nothing, so two zeros and one added point make three.
    empty.RemoveLast();
    empty.AddZeros(2).AddPoint(1, 1);
    EXPECT_EQ(empty.Size(), 3);

    CPolyline2d r = Make2d({{2, 0}});
    // The offset (1, 0) from the centre turns counter-clockwise to (0, 1), giving (1, 1).
    r.RotateAbout(90, 1, 0);
    ExpectPoint2d(r.First(), 1, 1);
    r.Translate(1, -1);
    ExpectPoint2d(r.First(), 2, 0);
}

TEST(Polyline2d, SimplifyDropsAShortPair)
{
    CPolyline2d p = Make2d({{0, 0}, {1, 0.05}, {2, 0}});
    // The middle point lies 0.05 from the chord, within 0.1, and the return value counts removed
    // points.
    EXPECT_EQ(p.Simplify(0.1), 1);
    ASSERT_EQ(p.Size(), 2);
    EXPECT_DOUBLE_EQ(p.Last().x, 2);

    // Ends are not protected when only two points remain closer together than the tolerance: one
    // of them goes.
    CPolyline2d pair = Make2d({{0, 0}, {0.05, 0}});
    EXPECT_EQ(pair.Simplify(0.1), 1);
    EXPECT_EQ(pair.Size(), 1);

    CPolyline2d one = Make2d({{0, 0}});
    EXPECT_EQ(one.Simplify(0.1), 0);
}

TEST(Polyline2d, PositionsAlongTheLength)
{
    const CPolyline2d bend = Make2d({{0, 0}, {2, 0}, {2, 2}});
    // The length is 4, so 0.5 falls on the corner and 0.75 lies one unit up the second side.
    ExpectPoint2d(bend.PointAtFraction(0.5), 2, 0);
    ExpectPoint2d(bend.PointAtFraction(0.75), 2, 1);
    // A single point is its own position at every fraction, never the origin.
    const CPolyline2d single = Make2d({{3, 4}});
    ExpectPoint2d(single.PointAtFraction(0), 3, 4);
    ExpectPoint2d(single.PointAtFraction(0.5), 3, 4);
    ExpectPoint2d(single.PointAtFraction(1), 3, 4);
    ExpectPoint2d(CPolyline2d().PointAtFraction(0.5), 0, 0);

    Point2d closest;
    double distance = 0;
    // The nearest point (2, 1) lies 3 along a length of 4, hence 0.75.
    EXPECT_DOUBLE_EQ(bend.ClosestPointParam({3, 1}, closest, distance), 0.75);
    ExpectPoint2d(closest, 2, 1);
    EXPECT_DOUBLE_EQ(distance, 1);
    EXPECT_EQ(CPolyline2d().ClosestPointParam({0, 0}, closest, distance), -1);
}

TEST(Polyline2d, InsertPointAtFraction)
{
    CPolyline2d line = Make2d({{0, 0}, {4, 0}});
    // The new point (1, 0) is farther than 0.01 from both ends, so it is inserted between them.
    EXPECT_EQ(line.InsertPointAtFraction(0.25, 0.01), 1);
    ASSERT_EQ(line.Size(), 3);
    ExpectPoint2d(line.At(1), 1, 0);

    CPolyline2d snapped = Make2d({{0, 0}, {4, 0}});
    // With a tolerance of 2 the same position is only 1 from vertex 0, so that index is returned
    // and nothing is inserted.
    EXPECT_EQ(snapped.InsertPointAtFraction(0.25, 2), 0);
    EXPECT_EQ(snapped.Size(), 2);
    // A fraction above 1 is refused with -1 rather than clamped to the end.
    EXPECT_EQ(snapped.InsertPointAtFraction(1.5, 0), -1);

    // A zero-length segment gives a real point, never 0 / 0.
    CPolyline2d repeated = Make2d({{0, 0}, {0, 0}, {0, 0}});
    const int i = repeated.InsertPointAtFraction(0.5, 0);
    ASSERT_GE(i, 0);
    for (const Point2d& q : repeated) {
        EXPECT_FALSE(std::isnan(q.x));
        EXPECT_FALSE(std::isnan(q.y));
    }
}

TEST(Polyline2d, BoxesAndLength)
{
    const CPolyline2d p = Make2d({{0, 0}, {3, 4}, {3, -1}});
    // The sides measure 5 each, and without heights both lengths agree.
    EXPECT_DOUBLE_EQ(p.Length(), 10);
    EXPECT_DOUBLE_EQ(p.LengthXY(), 10);
    const BoundingBox box = p.GetBoundingBox();
    EXPECT_TRUE(box.IsValid());
    EXPECT_DOUBLE_EQ(box.min.y, -1);
    // The three-dimensional box of flat points has height 0.
    EXPECT_DOUBLE_EQ(box.max.z, 0);
    const BoundingBox2d box2 = p.GetBox2d();
    EXPECT_DOUBLE_EQ(box2.max.y, 4);
    EXPECT_FALSE(CPolyline2d().GetBox2d().IsValid());
}
