/*
 * Pins down the behaviour of Point, Pointf and Point2d that callers depend on: equality with a
 * tolerance, conversions, products, unit vectors, rotations, text output and distances to lines
 * and segments. Where a result must be exact the tests use IsIdentical or EXPECT_EQ, because
 * operator== forgives differences up to 1e-5 and would hide them. Distances are mostly built on
 * 3-4-5 triangles so that the expected values can be checked by hand. Output variables are often
 * preset to an impossible value such as -1, which shows whether a call wrote them.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>
#include <numbers>

#include "bv/Point.h"
#include "point_checks.h"

// Mesh vertices and long point lists are stored by the million: the types stay
// plain, contiguous values.
static_assert(sizeof(Point) == 24 && sizeof(Pointf) == 12 && sizeof(Point2d) == 16);
// The sizes above are three doubles, three floats and two doubles, so an extra member or a virtual
// method stops the build here.
static_assert(std::is_trivially_copyable_v<Point> && std::is_trivially_copyable_v<Pointf> &&
              std::is_trivially_copyable_v<Point2d>);

namespace {


// Runs the call and returns the text it threw. Only a thrown const char* is caught; any other
// exception type leaves this function and fails the test.
template <typename T>
std::string CaughtText(T&& call)
{
    try {
        call();
    } catch (const char* text) {
        return text;
    }
    return "no exception";
}

} // namespace

TEST(Point, EqualityIsAEuclideanToleranceAndNotTransitive)
{
    const Point o;
    EXPECT_TRUE(o == Point(1e-5, 0, 0)); // the boundary counts as equal
    EXPECT_FALSE(o != Point(1e-5, 0, 0));
    // The distance is 8e-6 times the root of 2, about 1.13e-5, just over the tolerance.
    EXPECT_FALSE(o == Point(8e-6, 8e-6, 0)); // each coordinate within 1e-5, distance not
    EXPECT_TRUE(o != Point(8e-6, 8e-6, 0));

    // Neighbours are 0.8e-5 apart but the ends 1.6e-5, so a equals b and b equals c while a
    // differs from c. Merging points by this equality therefore depends on the order they are met
    // in.
    const Point a(0, 0, 0), b(0.8e-5, 0, 0), c(1.6e-5, 0, 0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
    EXPECT_FALSE(a == c);

    EXPECT_TRUE(Point(1, 2, 3) == Point(1, 2, 3.0000000001));
    EXPECT_FALSE(Point(1, 2, 3).IsIdentical(Point(1, 2, 3.0000000001)));

    // A coordinate that is not a number is neither equal nor unequal.
    const Point nan(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_FALSE(nan == o);
    // Rewriting a != b as !(a == b), or the reverse, would change the result for such points.
    EXPECT_FALSE(nan != o);
    EXPECT_FALSE(nan.IsIdentical(nan));

    EXPECT_TRUE(Pointf(0, 0, 0) == Pointf(1e-5f, 0, 0));
    EXPECT_FALSE(Pointf(0, 0, 0) == Pointf(8e-6f, 8e-6f, 0));
    EXPECT_TRUE(Point2d(0, 0) == Point2d(1e-5, 0));
    EXPECT_FALSE(Point2d(0, 0) == Point2d(8e-6, 8e-6));
}

TEST(Point, Conversions)
{
    const double dv[3] = {1, 2, 3};
    EXPECT_TRUE(Point(dv).IsIdentical(Point(1, 2, 3)));
    EXPECT_TRUE(Point2d(Point(1, 2, 3)).IsIdentical(Point2d(1, 2)));
    EXPECT_TRUE(Point(Point2d(1, 2)).IsIdentical(Point(1, 2, 0)));
    EXPECT_TRUE(Point(Point2d(1, 2), 5).IsIdentical(Point(1, 2, 5)));
    EXPECT_EQ(Pointf(Point(0.1, 0, 0)).x, 0.1f);
    EXPECT_TRUE(Pointf(Point2d(1, 2)).IsIdentical(Pointf(1, 2, 0)));
    const Pointf f(0.1f, 0.2f, 0.3f);
    const Point widened = f;
    // Widening keeps the rounded float: the result is about 0.1000000015, not the double 0.1.
    EXPECT_EQ(widened.x, static_cast<double>(0.1f));
    EXPECT_EQ(Point().Length(), 0.0);
    EXPECT_EQ(Point2d().Length(), 0.0);
}

TEST(Point, ArithmeticAndProducts)
{
    Point p(1, 2, 3);
    EXPECT_TRUE((p * 2).IsIdentical(Point(2, 4, 6)));
    EXPECT_TRUE((p / 2).IsIdentical(Point(0.5, 1, 1.5)));
    EXPECT_TRUE((p + Point(1, 1, 1)).IsIdentical(Point(2, 3, 4)));
    EXPECT_TRUE((p - Point(1, 1, 1)).IsIdentical(Point(0, 1, 2)));
    // This changes p itself, so the next line halves (2, 2, 3) and not the original (1, 2, 3).
    EXPECT_TRUE((p += Point(1, 0, 0)).IsIdentical(Point(2, 2, 3)));
    EXPECT_TRUE((p *= 0.5).IsIdentical(Point(1, 1, 1.5)));

    EXPECT_TRUE(Point(1, 0, 0).Cross(Point(0, 1, 0)).IsIdentical(Point(0, 0, 1)));
    // 1 * 4 - 2 * 3 = -2; the z values 9 and 7 play no part.
    EXPECT_EQ(Point(1, 2, 9).CrossZ(Point(3, 4, 7)), -2.0);
    EXPECT_EQ(Point(1, 2, 3).Dot(Point(4, 5, 6)), 32.0);
    EXPECT_EQ(Point(3, 4, 12).Length(), 13.0);
    EXPECT_EQ(Point(0, 0, 0).DistanceXY(Point(3, 4, 100)), 5.0);
    EXPECT_EQ(Point(0, 0, 0).DistanceXYSquared(Point(3, 4, 100)), 25.0);
    EXPECT_EQ(Point2d(1, 0).Cross(Point2d(0, 1)), 1.0);
    EXPECT_EQ(Point2d(0, 0).Distance(Point(3, 4, 100)), 5.0);

    // Pointf scales by the scalar rounded to single precision.
    Pointf f(1, 1, 1);
    f *= 0.1;
    EXPECT_EQ(f.x, 1.0f * static_cast<float>(0.1));
    EXPECT_TRUE(Pointf(1, 0, 0).Cross(Pointf(0, 1, 0)).IsIdentical(Pointf(0, 0, 1)));
    EXPECT_EQ(Pointf(3, 4, 0).Length(), 5.0);
    EXPECT_EQ(Pointf(0, 0, 0).Distance(Pointf(3, 4, 12)), 13.0);
}

TEST(Point, GetCoordTakesXForEveryOtherAxis)
{
    const Point p(1, 2, 3);
    // Axes 7 and -1 are not rejected but read x, so a wrong index gives a plausible number and no
    // error.
    const struct { int axis; double value; } cases[] = {{0, 1}, {1, 2}, {2, 3}, {7, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(p.GetCoord(c.axis), c.value) << c.axis;
    Point q;
    EXPECT_TRUE(q.Set(4, 5, 6).IsIdentical(Point(4, 5, 6)));
}

TEST(Point, MakeUnitThrowsItsTextOnAZeroVectorAndNormalizeReportsIt)
{
    Point zero;
    EXPECT_EQ(CaughtText([&] { zero.MakeUnit(); }), "ERROR: Point::MakeUnit(), Point=<0,0,0>");
    // The failed call leaves the vector as it was, so a caller that catches the text still has its
    // value.
    EXPECT_TRUE(zero.IsIdentical(Point()));
    EXPECT_FALSE(zero.Normalize());
    EXPECT_TRUE(zero.IsIdentical(Point()));

    Pointf zf;
    EXPECT_EQ(CaughtText([&] { zf.MakeUnit(); }), "ERROR: Pointf::MakeUnit(), Point=<0,0,0>");
    EXPECT_FALSE(zf.Normalize());
    Point2d z2;
    EXPECT_EQ(CaughtText([&] { z2.MakeUnit(); }), "ERROR: Point2d::MakeUnit(), Point=<0,0>");
    EXPECT_FALSE(z2.Normalize());

    Point p(3, 4, 0);
    EXPECT_TRUE(p.MakeUnit());
    ExpectNear(p, Point(0.6, 0.8, 0));
    Pointf pf(0, 0, -2);
    EXPECT_TRUE(pf.Normalize());
    EXPECT_TRUE(pf.IsIdentical(Pointf(0, 0, -1)));
    Point2d p2(0, 5);
    EXPECT_TRUE(p2.MakeUnit());
    EXPECT_TRUE(p2.IsIdentical(Point2d(0, 1)));
}

TEST(Point, RotationsAreCounterClockwiseSeenFromThePositiveAxis)
{
    // The axes follow in a cycle: Z takes x to y, X takes y to z, and Y takes z to x. The
    // comparison is a near one because the cosine of a rounded pi / 2 is about 6e-17 and not 0.
    ExpectNear(Point(1, 0, 0).RotateZ(std::numbers::pi / 2), Point(0, 1, 0));
    ExpectNear(Point(0, 1, 0).RotateX(std::numbers::pi / 2), Point(0, 0, 1));
    ExpectNear(Point(0, 0, 1).RotateY(std::numbers::pi / 2), Point(1, 0, 0));
    // These must agree to the last bit, so the degree forms have to convert just as written here;
    // multiplying and dividing in another order may round differently.
    EXPECT_TRUE(Point(1, 2, 3).RotateZDegrees(90).IsIdentical(Point(1, 2, 3).RotateZ(std::numbers::pi / 2)));
    EXPECT_TRUE(Point(1, 2, 3).RotateXDegrees(30).IsIdentical(Point(1, 2, 3).RotateX(30 * std::numbers::pi / 180)));
    EXPECT_TRUE(Point(1, 2, 3).RotateYDegrees(-45).IsIdentical(Point(1, 2, 3).RotateY(-45 * std::numbers::pi / 180)));

    Pointf f(1, 0, 0);
    f.RotateZDegrees(90);
    EXPECT_NEAR(f.x, 0, 1e-7);
    EXPECT_NEAR(f.y, 1, 1e-7);
    Point2d p(1, 0);
    p.RotateDegrees(90);
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_NEAR(p.y, 1, 1e-15);
}

TEST(Point, TextFormLeavesTheStreamAsItFoundIt)
{
    std::ostringstream os;
    os << Point(1, 2.5, -0.25);
    EXPECT_EQ(os.str(), "<1.000,2.500,-0.250>");

    std::ostringstream f2;
    f2 << Pointf(1, 2, 3) << Point2d(-1, 0.25);
    EXPECT_EQ(f2.str(), "<1.000,2.000,3.000><-1.000,0.250>");

    // Later numbers on the same stream keep their digits and notation.
    std::ostringstream s;
    s << std::scientific;
    s.precision(8);
    s << Point(1, 2, 3) << ' ' << 25.4001;
    // The point keeps its three fixed decimals whatever the stream is set to, while the number
    // after it is still printed in scientific form with 8 digits.
    EXPECT_EQ(s.str(), "<1.000,2.000,3.000> 2.54001000e+01");
    EXPECT_EQ(s.precision(), 8);
    EXPECT_TRUE(s.flags() & std::ios_base::scientific);

    std::ostringstream d;
    d << Point(1, 2, 3) << ' ' << 123.456;
    EXPECT_EQ(d.str(), "<1.000,2.000,3.000> 123.456");
}

TEST(Point, ProjectOntoSegment)
{
    const Point a(0, 0, 0), b(2, 0, 0);
    Point foot;
    double t = -1;
    EXPECT_DOUBLE_EQ(a.ProjectOntoSegment(b, Point(1, 1, 0), &foot, t, true), 1.0);
    // The parameter t runs from 0 at a to 1 at b: (1,1,0) projects to x = 1 on a segment of length
    // 2, giving 0.5.
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_TRUE(foot.IsIdentical(Point(1, 0, 0)));

    // Beyond b: clamped to b, or on the infinite line without the clamp.
    EXPECT_DOUBLE_EQ(a.ProjectOntoSegment(b, Point(4, 1, 0), &foot, t, true), std::sqrt(5.0));
    // Clamped, the foot is b and the distance from (4,1) to (2,0) is the root of 4 + 1. Unclamped,
    // t is 8 / 4 = 2 and only the height of 1 remains. The foot pointer may be null.
    EXPECT_EQ(t, 1.0);
    EXPECT_DOUBLE_EQ(a.ProjectOntoSegment(b, Point(4, 1, 0), nullptr, t, false), 1.0);
    EXPECT_DOUBLE_EQ(t, 2.0);

    // A zero-length segment measures to a.
    t = -1;
    EXPECT_DOUBLE_EQ(a.ProjectOntoSegment(a, Point(3, 4, 0), &foot, t, false), 5.0);
    // With t preset to -1, the 0 shows that t is written even when the segment has no direction to
    // measure along.
    EXPECT_EQ(t, 0.0);
    EXPECT_TRUE(foot.IsIdentical(a));

    Point2d f2;
    // The foot on the line would lie at t = -0.5; the clamp moves it to the start, one unit across
    // and one up from the point.
    EXPECT_DOUBLE_EQ(Point2d(0, 0).ProjectOntoSegment(Point2d(2, 0), Point2d(-1, 1), &f2, t, true), std::sqrt(2.0));
    EXPECT_EQ(t, 0.0);
    EXPECT_TRUE(f2.IsIdentical(Point2d(0, 0)));
}

TEST(Point, ProjectOntoLineAndClosestPointOnSegment)
{
    const Point a(0, 0, 0), b(2, 0, 0);
    double distance = -1, t = -1;
    Point foot(9, 9, 9);
    // With the last argument true a foot outside the segment is refused: t is still written, but
    // distance and foot keep their old values. The return value must be checked before those two
    // are used.
    EXPECT_FALSE(a.ProjectOntoLine(b, Point(4, 1, 0), distance, &foot, t, true));
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_EQ(distance, -1);
    EXPECT_TRUE(foot.IsIdentical(Point(9, 9, 9)));

    EXPECT_TRUE(a.ProjectOntoLine(b, Point(4, 1, 0), distance, &foot, t, false));
    EXPECT_DOUBLE_EQ(distance, 1.0);
    EXPECT_TRUE(foot.IsIdentical(Point(4, 0, 0)));

    double tt = -1;
    EXPECT_DOUBLE_EQ(a.ClosestPointOnSegment(b, Point(-3, 4, 0), &foot, &tt), 5.0);
    EXPECT_EQ(tt, 0.0);
    EXPECT_TRUE(foot.IsIdentical(a));
    EXPECT_DOUBLE_EQ(a.ClosestPointOnSegment(b, Point(5, 4, 0), &foot, &tt), 5.0);
    EXPECT_EQ(tt, 1.0);
    // The foot and the parameter may both be left out.
    EXPECT_DOUBLE_EQ(a.ClosestPointOnSegment(b, Point(1, 0, 3)), 3.0);

    Point2d f2;
    double d2 = -1;
    Point2d(0, 0).ProjectOntoLine(Point2d(0, 2), Point2d(1, 3), d2, &f2, &tt);
    EXPECT_DOUBLE_EQ(d2, 1.0);
    // The line runs up the y axis for 2 units and the point is at y = 3, so t is 3 / 2 and the
    // foot lies beyond the end. The segment form below stops at (0,2), one unit across and one up
    // from the point.
    EXPECT_DOUBLE_EQ(tt, 1.5);
    EXPECT_TRUE(f2.IsIdentical(Point2d(0, 3)));
    EXPECT_DOUBLE_EQ(Point2d(0, 0).ClosestPointOnSegment(Point2d(0, 2), Point2d(1, 3), &f2, &tt), std::sqrt(2.0));
    EXPECT_EQ(tt, 1.0);
    EXPECT_TRUE(f2.IsIdentical(Point2d(0, 2)));

    EXPECT_DOUBLE_EQ(a.DistanceToSegment(b, Point(1, 2, 0)), 2.0);
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(b, Point(3, 0, 0)), 1.0);
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(Point(1e-6, 0, 0), Point(0, 3, 4)), 5.0);
}

TEST(Point, PointSegmentDistanceFindsTheFootOnSegmentsOfAnyLength)
{
    // The point above the middle of a segment, at every scale from a
    // nanometre to a kilometre in millimetres: the foot is the middle, so the
    // distance is the height, on a segment shorter than any floor as on a
    // long one.
    for (const double length : {1e-9, 1e-6, 0.002, 0.00316, 1.0, 1e6}) {
        SCOPED_TRACE(length);
        // The foot is at half the length and the height is a third of it, so the squared distance
        // is length * length / 9. A fixed minimum length in the code would treat the short ones as
        // points and measure to a instead.
        const Point a(0, 0, 0), b(length, 0, 0), p(length / 2, length / 3, 0);
        EXPECT_DOUBLE_EQ(PointSegmentDistance(a, b, p), length / 3);
        EXPECT_DOUBLE_EQ(PointSegmentDistanceSquared(a, b, p), length * length / 9);
        EXPECT_DOUBLE_EQ(PointSegmentDistance(Point2d(a), Point2d(b), Point2d(p)), length / 3);
        EXPECT_DOUBLE_EQ(PointSegmentDistanceXY(Point(0, 0, 7), Point(length, 0, -7), p), length / 3);
        // The tolerance grows with the length, because the coordinates themselves are rounded to
        // single precision.
        EXPECT_NEAR(PointSegmentDistance(Pointf(a), Pointf(b), Pointf(p)), length / 3, 1e-6 * length);
        Point2d foot;
        PointSegmentDistanceSquared2d(Point2d(a), Point2d(b), Point2d(p), foot);
        EXPECT_DOUBLE_EQ(foot.x, length / 2);
    }
    // A segment whose squared length underflows measures to its start.
    EXPECT_DOUBLE_EQ(PointSegmentDistance(Point(0, 0, 0), Point(1e-170, 0, 0), Point(0, 2, 0)), 2.0);
    // 1e-170 squared is 1e-340, below the smallest double, and 1e-30 squared is below the smallest
    // float. Dividing by such a zero would give NaN here, since the projection is 0 as well.
    EXPECT_DOUBLE_EQ(PointSegmentDistance(Pointf(0, 0, 0), Pointf(1e-30f, 0, 0), Pointf(0, 2, 0)), 2.0);

    // Ordinary segments: clamped to the ends, zero length measures to a.
    const struct { Point a, b, p; double d; } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, 3, 4}, 5},
        {{0, 0, 0}, {10, 0, 0}, {-3, 4, 0}, 5},
        {{0, 0, 0}, {10, 0, 0}, {13, 0, 4}, 5},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 3}, 2},
    };
    // The rows are a foot inside, one before the start, one past the end, and a segment of no
    // length. Their coordinates are small whole numbers that a float holds exactly, so one
    // expected value serves both types.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PointSegmentDistance(c.a, c.b, c.p), c.d);
        EXPECT_DOUBLE_EQ(PointSegmentDistance(Pointf(c.a), Pointf(c.b), Pointf(c.p)), c.d);
    }

    // XY ignores z of all three points.
    EXPECT_DOUBLE_EQ(PointSegmentDistanceXY(Point(0, 0, 5), Point(10, 0, -5), Point(5, 2, 100)), 2.0);
    Point2d foot;
    EXPECT_DOUBLE_EQ(PointSegmentDistanceSquared2d(Point2d(0, 0), Point2d(10, 0), Point2d(5, 2), foot), 4.0);
    EXPECT_TRUE(foot.IsIdentical(Point2d(5, 0)));
    // The point lies 2 beyond the end, so the squared distance is 4; the foot argument can be
    // omitted.
    EXPECT_DOUBLE_EQ(PointSegmentDistanceSquared2d(Point2d(0, 0), Point2d(10, 0), Point2d(12, 0)), 4.0);
}
