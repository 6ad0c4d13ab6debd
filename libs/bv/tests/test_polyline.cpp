/*
 * Exercises the double polyline CPolyline and its float counterpart CPolylinef, with CPolyline2d
 * joining where all three share a rule or convert into each other. Inputs come from Make or the
 * point constructors, then a test edits or queries them and compares the result with values worked
 * out by hand. Results that are only copied are compared exactly, while rotated or computed ones
 * mostly get a tolerance. Each test builds its own polylines, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "polyline_builders.h"

namespace {

// The ring stays open, with four points and no repeat of the first, so a test that needs the
// closed form must call Close() itself.
CPolyline UnitSquareCCW() { return Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }

// The tolerance is absolute and applies to each coordinate separately, which suits the small
// values used here. A mismatch is recorded without stopping the test.
void ExpectPoint(const Point& actual, const Point& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Takes the polyline by value, so trimming never touches the caller's object and one const input
// can serve all three types. When Trim accepts the index, the returned "no throw" makes the string
// comparison fail with a readable text.
template <class Poly>
std::string TrimMessage(Poly p, int i)
{
    try {
        p.Trim(i);
    } catch (const bv::Exception& e) {
        return e.message;
    }
    return "no throw";
}

}  // namespace

TEST(Polyline, ClosedMeansThreePointsAndEndsWithinTolerance)
{
    // Coinciding ends are not enough: with two points the polyline still counts as open.
    EXPECT_FALSE(Make({{0, 0, 0}, {0, 0, 0}}).IsClosed());
    CPolyline p = Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.000001, 0, 0}});
    EXPECT_TRUE(p.IsClosed());
    // Close compares exactly, so the near-repeat still gets the exact first point.
    p.Close();
    // Five points plus the appended exact start make six. The second Close then finds an identical
    // last point and adds nothing.
    ASSERT_EQ(p.Size(), 6);
    EXPECT_TRUE(p.Last().IsIdentical(Point(0, 0, 0)));
    p.Close();
    EXPECT_EQ(p.Size(), 6);

    // The only point is both first and last, so there is nothing to append.
    CPolyline one = Make({{1, 2, 3}});
    one.Close();
    EXPECT_EQ(one.Size(), 1);
}

TEST(Polyline, TrimThrowsPastTheEndAndLeavesThePolyline)
{
    const CPolyline p = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Index 3 equals the size and is the first one refused. The message carries the class name, so
    // it differs for each type.
    EXPECT_EQ(TrimMessage(p, 3), "CPolyline::Trim(), index >= size");
    EXPECT_EQ(TrimMessage(CPolylinef(p), 3), "CPolylinef::Trim(), index >= size");
    EXPECT_EQ(TrimMessage(CPolyline2d(p), 3), "CPolyline2d::Trim(), index >= size");

    CPolyline q = p;
    // A refused Trim must leave all three points. An accepted index becomes the new size, so
    // Trim(2) keeps two points and Trim(0) empties the list.
    EXPECT_THROW(q.Trim(7), bv::Exception);
    EXPECT_EQ(q.Size(), 3);
    q.Trim(2);
    EXPECT_EQ(q.Size(), 2);
    q.Trim(0);
    EXPECT_EQ(q.Size(), 0);
}

TEST(Polyline, InsertClampsTheIndexAndSetStartRotates)
{
    CPolyline p = Make({{1, 0, 0}, {2, 0, 0}});
    // Index -5 is clamped to 0 and gives 0, 1, 2. Then 3 + 3 = 6 is clamped to the end and gives
    // 0, 1, 2, 3. InsertAfter(0) finally puts 0.5 at index 1.
    p.Insert(-5, Point(0, 0, 0));
    p.Insert(p.Size() + 3, Point(3, 0, 0));
    p.InsertAfter(0, Point(0.5, 0, 0));
    ASSERT_EQ(p.Size(), 5);
    const double xs[] = {0, 0.5, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.At(i).x, xs[i]);

    CPolyline abcd = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    abcd.SetStart(2);
    const double rotated[] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(abcd.At(i).x, rotated[i]);
    // Indices refer to the current order, not the one before the rotation, so 0 leaves x = 2 in
    // front.
    abcd.SetStart(0);
    EXPECT_EQ(abcd.First().x, 2);

    CPolyline empty;
    // The return value tells whether there was a point to remove.
    EXPECT_FALSE(empty.RemoveLast());
    EXPECT_TRUE(abcd.RemoveLast());
    EXPECT_EQ(abcd.Size(), 3);
}

TEST(Polyline, OrientationBySignedArea)
{
    EXPECT_EQ(Make({{0, 0, 0}, {1, 0, 0}}).Orientation(), 0);
    CPolyline square = UnitSquareCCW();
    EXPECT_EQ(square.Orientation(), 1);
    // The repeated closing point adds no area, so the sign stays the same.
    CPolyline closed = square;
    closed.Close();
    EXPECT_EQ(closed.Orientation(), 1);
    EXPECT_TRUE(square.MakeCW());
    EXPECT_EQ(square.Orientation(), -1);
    // Reversing the open ring also moves its start: the former last point (0, 1, 0) now comes
    // first.
    EXPECT_TRUE(square.First().IsIdentical(Point(0, 1, 0)));
    EXPECT_TRUE(square.MakeCCW());
    EXPECT_EQ(Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).Orientation(), 0);
}

// The two types keep their own orientation rule; on a bow-tie they disagree.
TEST(Polyline, OrientationRulesDifferOnSelfIntersectingRings)
{
    // A figure eight: the large upper lobe runs counter-clockwise and decides the signed
    // area, while the lowest vertex sits in the small clockwise lobe.
    const CPolyline bowtie = Make({{-0.5, 0, 0}, {2, 3, 0}, {-2, 3, 0}, {0.5, 0, 0}});
    // The shoelace sum is -1.5 + 12 - 1.5 + 0 = 9, positive, so CPolyline reports 1. CPolylinef
    // looks at the lowest vertex, (0.5, 0) after the tie on y, where the path arrives by (2.5, -3)
    // and leaves by (-1, 0). Their cross product is -3, hence -1.
    const CPolylinef bowtief(bowtie);
    EXPECT_EQ(bowtie.Orientation(), 1);
    EXPECT_EQ(bowtief.Orientation(), -1);

    // Both agree on simple rings, with and without a repeated closing point.
    CPolylinef square(UnitSquareCCW());
    EXPECT_EQ(square.Orientation(), 1);
    square.Close();
    EXPECT_EQ(square.Orientation(), 1);
    square.Reverse();
    EXPECT_EQ(square.Orientation(), -1);
    EXPECT_TRUE(square.MakeCCW());
    EXPECT_EQ(square.Orientation(), 1);
}

TEST(Polyline, OrientationOfPolylinefAtLowestVertex)
{
    // Ties on y go to the larger x: the lowest vertex of this square is (1, 0).
    // Lowest vertex at the start of a closed list: the repeat is skipped.
    const CPolylinef closedAtLowest(Pointf(1, 0, 0), Pointf(1, 1, 0), Pointf(0, 1, 0), Pointf(0, 0, 0), Pointf(1, 0, 0));
    // The neighbours used are (0, 0) and (1, 1), a left turn. Taking the repeated (1, 0) as a
    // neighbour would give an edge of no length and no turn.
    EXPECT_EQ(closedAtLowest.Orientation(), 1);
    const CPolylinef collinear(Pointf(0, 0, 0), Pointf(1, 0, 0), Pointf(2, 0, 0));
    EXPECT_EQ(collinear.Orientation(), 0);
}

TEST(Polyline, WindingNumberOnTheSquareEdges)
{
    // Expected values hold for the counter-clockwise square. All coordinates are exact in float as
    // well, so the points on an edge stay on it for both types.
    struct Case {
        Point p;
        int expected;
    };
    // Left and bottom edges count as inside, right and top edges as outside.
    const Case cases[] = {
        {{0.5, 0.5, 0}, 1}, {{0, 0.5, 0}, 1}, {{1, 0.5, 0}, 0}, {{2, 0.5, 0}, 0},
        {{0.5, 0, 0}, 1},   {{0.5, 1, 0}, 0}, {{0.5, -1, 0}, 0},
    };
    const CPolyline square = UnitSquareCCW();
    CPolyline cw = square;
    cw.Reverse();
    const CPolylinef squaref(square);
    for (const Case& c : cases) {
        EXPECT_EQ(square.WindingNumber(c.p), c.expected) << c.p;
        EXPECT_EQ(squaref.WindingNumber(Pointf(c.p)), c.expected) << c.p;
    }
    EXPECT_EQ(cw.WindingNumber(Point(0.5, 0.5, 0)), -1);
    // Two points enclose nothing, so even a point on the segment has winding number 0.
    EXPECT_EQ(Make({{0, 0, 0}, {1, 0, 0}}).WindingNumber(Point(0.5, 0, 0)), 0);
}

TEST(Polyline, RotationsTurnInOppositeSenses)
{
    CPolyline p = Make({{2, 0, 5}});
    // Relative to the centre (1, 0) the point is (1, 0), which turns counter-clockwise to (0, 1)
    // and lands on (1, 1). The height is kept.
    p.RotateAbout(90, 1, 0);
    ExpectPoint(p.First(), Point(1, 1, 5), 1e-12);

    CPolylinef f(Pointf(1, 0, 0), Pointf(0, 1, 2));
    // The same positive angle turns clockwise here: (1, 0) goes to (0, -1) and (0, 1) to (1, 0).
    // Making both methods turn the same way would break callers that rely on either.
    f.RotateZDegrees(90);
    EXPECT_NEAR(f.First().x, 0, 1e-6);
    EXPECT_NEAR(f.First().y, -1, 1e-6);
    EXPECT_NEAR(f.Last().x, 1, 1e-6);
    EXPECT_NEAR(f.Last().y, 0, 1e-6);
    EXPECT_FLOAT_EQ(f.Last().z, 2);
}

TEST(Polyline, TransformsAndMeasures)
{
    CPolyline p = Make({{0, 0, 0}, {3, 4, 12}});
    EXPECT_DOUBLE_EQ(p.Length(), 13);
    EXPECT_DOUBLE_EQ(p.LengthXY(), 5);
    // Two points of three doubles take 48 bytes and two of three floats take 24, each on top of a
    // fixed 24.
    EXPECT_EQ(p.GetMemorySize(), 24u + 48u);
    EXPECT_EQ(CPolylinef(p).GetMemorySize(), 24u + 24u);
    EXPECT_FALSE(CPolyline().GetBoundingBox().IsValid());

    // The order matters: (3, 4, 12) moves to (4, 5, 12), then doubles to (8, 10, 24). Only the
    // first point, at height 0, is raised to 5.
    p.Translate(1, 1);
    p.Scale(2);
    p.ClampMinZ(5);
    ExpectPoint(p.First(), Point(2, 2, 5));
    ExpectPoint(p.Last(), Point(8, 10, 24));
    const BoundingBox box = p.GetBoundingBox();
    ExpectPoint(box.min, Point(2, 2, 5));
    ExpectPoint(box.max, Point(8, 10, 24));

    CPolylinef f(p);
    f.Scale(1, 0.5, 0);
    EXPECT_FLOAT_EQ(f.Last().y, 5);
    EXPECT_FLOAT_EQ(f.Last().z, 0);
}

TEST(Polyline, ConversionsBetweenTheThreeTypes)
{
    const CPolyline p = Make({{1.5, 2.5, 3.5}, {0.1, 0, 7}});
    const CPolylinef f(p);
    EXPECT_EQ(f.At(1).x, 0.1f);
    // Widening does not bring back the digits lost in float, so the expected value is 0.1f as a
    // double, not 0.1.
    const CPolyline back(f);
    EXPECT_EQ(back.At(1).x, static_cast<double>(0.1f));
    const CPolyline2d flat(p);
    EXPECT_EQ(flat.At(0).y, 2.5);
    const CPolyline lifted(flat);
    EXPECT_EQ(lifted.At(0).z, 0.0);
    EXPECT_EQ(CPolylinef(flat).At(1).z, 0.0f);
}

TEST(Polyline, PolylinefServices)
{
    CPolylinef a(Pointf(2, 0, 0), Pointf(3, 0, 0));
    const CPolylinef b(Pointf(0, 0, 0), Pointf(1, 0, 0));
    a.Prepend(b);
    a.Add(Point(4, 0, 0));
    // Appending an empty polyline adds nothing, and the chained call goes on extending the same
    // object.
    a.Append(CPolylinef()).Append(CPolylinef(Pointf(5, 0, 0), Pointf(6, 0, 0)));
    ASSERT_EQ(a.Size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a.At(i).x, static_cast<float>(i));
    a.RemoveFirst();
    a.RemoveLast();
    EXPECT_EQ(a.First().x, 1.0f);
    EXPECT_EQ(a.Last().x, 5.0f);
    CPolylinef empty;
    empty.RemoveLast();
    empty.RemoveFirst();
    EXPECT_EQ(empty.Size(), 0);
}

TEST(Polyline, DistancesToThePolyline)
{
    // Without a segment the distance is measured to the single point: 5 in the plane, 13 with the
    // height. An empty polyline gives -1.
    const CPolyline origin = Make({{0, 0, 0}});
    EXPECT_DOUBLE_EQ(origin.DistanceXY(Point(3, 4, 12)), 5);
    EXPECT_DOUBLE_EQ(origin.Distance(Point(3, 4, 12)), 13);
    EXPECT_EQ(CPolyline().Distance(Point()), -1);
    EXPECT_EQ(CPolylinef().DistanceXY(Pointf()), -1);

    const CPolyline line = Make({{0, 0, 0}, {2, 0, 0}});
    EXPECT_DOUBLE_EQ(line.DistanceXY(Point(1, 1, 9)), 1);
    EXPECT_DOUBLE_EQ(CPolylinef(line).DistanceXY(Pointf(1, 1, 9)), 1);
    // A vertical segment shares one XY position and contributes nothing.
    const CPolylinef vertical(Pointf(0, 0, 0), Pointf(0, 0, 5));
    EXPECT_DOUBLE_EQ(vertical.DistanceXY(Pointf(3, 4, 0)), 5);

    const CPolyline twin = Make({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    // Points 0 and 1 are equally near, and the first one wins.
    EXPECT_EQ(twin.ClosestPointIndex(Point(0, 0, 0)), 0);
    EXPECT_EQ(twin.ClosestPointIndexXY(Point(2, 2, -10)), 2);
}

TEST(Polyline, ClosestPointXY)
{
    const CPolyline line = Make({{0, 0, 0}, {2, 0, 0}});
    Point nearest;
    double distance = 0;
    // The return value is the position as a fraction of the length, here 1 of 2.
    EXPECT_DOUBLE_EQ(line.ClosestPointXY(Point(1, 1, 0), nearest, distance), 0.5);
    ExpectPoint(nearest, Point(1, 0, 0));
    EXPECT_DOUBLE_EQ(distance, 1);

    // With no points the result is -1 and the output point keeps its old value.
    Point untouched(7, 7, 7);
    EXPECT_EQ(CPolyline().ClosestPointXY(Point(), untouched, distance), -1);
    ExpectPoint(untouched, Point(7, 7, 7));
    // A single point reports fraction 1. The distance ignores height, while the returned point
    // keeps its z.
    EXPECT_EQ(Make({{3, 4, 2}}).ClosestPointXY(Point(), nearest, distance), 1);
    ExpectPoint(nearest, Point(3, 4, 2));
    EXPECT_DOUBLE_EQ(distance, 5);
}

TEST(Polyline, PointAtFraction)
{
    const CPolyline line = Make({{0, 0, 7}, {4, 0, 7}});
    // An interpolated point comes back with z = 0 although both ends lie at 7. Fractions beyond
    // the ends give the end point with its own height.
    ExpectPoint(line.PointAtFraction(0.25), Point(1, 0, 0));
    ExpectPoint(line.PointAtFraction(1.5), Point(4, 0, 7));
    ExpectPoint(line.PointAtFraction(-1), Point(0, 0, 7));
    // No segment qualifies: the end point, not the origin.
    ExpectPoint(Make({{5, 5, 1}, {5, 5, 2}}).PointAtFraction(0.5), Point(5, 5, 1));
}

TEST(Polyline, InsertPointAtFraction)
{
    CPolyline p = Make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // Half of the length 4 falls exactly on the corner, and a second copy of it is still inserted.
    EXPECT_EQ(p.InsertPointAtFraction(0.5), 2);
    ASSERT_EQ(p.Size(), 4);
    ExpectPoint(p.At(2), Point(2, 0, 0));

    EXPECT_EQ(p.InsertPointAtFraction(0), 0);
    const int last = p.InsertPointAtFraction(1);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(p.Size(), 6);
    EXPECT_EQ(CPolyline().InsertPointAtFraction(0.5), -1);

    // The points differ only in height, so there is no length in the plane to divide. The call
    // returns -1 and changes nothing.
    CPolyline stacked = Make({{1, 1, 0}, {1, 1, 5}});
    EXPECT_EQ(stacked.InsertPointAtFraction(0.5), -1);
    EXPECT_EQ(stacked.Size(), 2);
}
