/*
 * Pins down the small geometric types and free functions, faces, planes, line and circle
 * intersections, by comparing each result with a fixed expected value. The tests share just a few
 * helpers and constants and can run in any order. Inside a test the order matters, since faces and
 * output points are often reused from one check to the next. Identity checks are used where a
 * result must be exact or an output must stay untouched, tolerances where rounding may enter.
 * Return codes and the order of output points are part of what is held fixed.
 */
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <numbers>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"

namespace {


// The tolerance is absolute and applies to each coordinate by itself. The checks are non-fatal, so
// a wrong point reports every coordinate that is off, with the whole point printed beside it.
void ExpectPointNear(const Point& actual, const Point& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol) << actual;
    EXPECT_NEAR(actual.y, expected.y, tol) << actual;
    EXPECT_NEAR(actual.z, expected.z, tol) << actual;
}

// The unit right triangle in the XY plane.
CFace2 UnitFace(const Point& normal) { return CFace2(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), normal); }

// A marker put into output points before a call. No expected intersection lies there, so finding
// it afterwards shows that the call left the output alone.
const Point kUnset(99, 99, 99);

} // namespace

TEST(DoubleEq, BothBoundsAreStrict)
{
    // The second argument must differ by less than 1e-8. Comparing with 0.0 makes the difference
    // exactly the literal, so 1e-8 itself can be tested as the first value refused, on either
    // side.
    EXPECT_TRUE(DOUBLE_EQ(1.0, 1.0 + 0.5e-8));
    EXPECT_FALSE(DOUBLE_EQ(0.0, 1e-8));
    EXPECT_FALSE(DOUBLE_EQ(0.0, -1e-8));
    EXPECT_TRUE(DOUBLE_EQ(0.0, 0.99e-8));
}

TEST(CFace2, OrderAndNormal)
{
    const CFace2 empty;
    EXPECT_TRUE(empty.v[0].IsIdentical(Pointf()) && empty.v[2].IsIdentical(Pointf()) && empty.normal.IsIdentical(Pointf()));

    // The corners run counter-clockwise seen from above: (1,0,0) x (0,1,0) = (0,0,1), so an upward
    // normal agrees with their order.
    CFace2 up = UnitFace(Point(0, 0, 1));
    EXPECT_TRUE(up.CheckOrder());
    EXPECT_TRUE(up.FixOrder());
    EXPECT_TRUE(up.v[0].IsIdentical(Pointf(0, 0, 0)));

    CFace2 down = UnitFace(Point(0, 0, -1));
    EXPECT_FALSE(down.CheckOrder());
    CFace2 fixed = down;
    // The return value tells how the face was before the call: false means it had to be changed.
    // The change swaps the first two corners and keeps the normal, so the normal decides and the
    // winding follows.
    EXPECT_FALSE(fixed.FixOrder());
    EXPECT_TRUE(fixed.v[0].IsIdentical(Pointf(1, 0, 0)));
    EXPECT_TRUE(fixed.v[1].IsIdentical(Pointf(0, 0, 0)));
    EXPECT_TRUE(fixed.normal.IsIdentical(Pointf(0, 0, -1)));
    EXPECT_TRUE(fixed.CheckOrder());

    // The opposite remedy to FixOrder: the corners stay and the normal is taken from them, turning
    // (0,0,-1) into (0,0,1). It works on the unrepaired face because FixOrder was given a copy.
    down.ComputeNormal();
    EXPECT_TRUE(down.normal.IsIdentical(Pointf(0, 0, 1)));
    EXPECT_TRUE(down.CheckOrder());

    // The normal need not be unit for the order test, only on the right side.
    EXPECT_TRUE(UnitFace(Point(0.1, 0, 5)).CheckOrder());
}

TEST(CFace2, DegenerateFaces)
{
    // Corners on one line have a zero cross product, so no normal can agree with their order, and
    // ComputeNormal leaves the (0,1,0) it was given in place.
    CFace2 line(Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(0, 1, 0));
    EXPECT_FALSE(line.IsValid());
    EXPECT_FALSE(line.CheckOrder());
    line.ComputeNormal();
    EXPECT_TRUE(line.normal.IsIdentical(Pointf(0, 1, 0)));

    // Two corners 5e-6 apart count as coincident, so the face is invalid although its area is not
    // zero.
    const CFace2 close(Point(0, 0, 0), Point(5e-6, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
    EXPECT_FALSE(close.IsValid());
    EXPECT_TRUE(UnitFace(Point(0, 0, 1)).IsValid());
    EXPECT_TRUE(UnitFace(Point(0, 0, -1)).IsValid()); // validity ignores the normal
}

TEST(CFace2, VertexAccess)
{
    CFace2 face = UnitFace(Point(0, 0, 1));
    // The non-const accessor hands out a reference, so the write lands in the face itself.
    face.GetVertex(2).z = 3;
    EXPECT_EQ(face.v[2].z, 3.0f);
    for (int bad : {3, -1, 100}) {
        try {
            // The exception is a plain string, not a std::exception, so a handler has to catch
            // const char* to see it.
            face.GetVertex(bad);
            ADD_FAILURE() << bad;
        } catch (const char* text) {
            EXPECT_STREQ(text, "Illegal Index");
        }
    }
    const CFace2& constFace = face;
    // The const overload behaves differently from the one above: index 3 does not throw but yields
    // the last corner.
    EXPECT_TRUE(constFace.GetVertex(3).IsIdentical(face.v[2]));
    Pointf a, b, c;
    face.GetVertices(a, b, c);
    EXPECT_TRUE(b.IsIdentical(Pointf(1, 0, 0)));
}

TEST(CFace2, TransformScaleAndBounds)
{
    CoordFrame frame;
    // Half a turn about X sends (0,1,0) to (0,-1,0), and the origin then lifts it to z = 10. The
    // normal only turns, to (0,0,-1); the shift must not reach it.
    frame.SetRotation(Point(1, 0, 0), std::numbers::pi);
    frame.SetOrigin(Point(0, 0, 10));
    CFace2 face = UnitFace(Point(0, 0, 1));
    face.Transform(frame, true);
    EXPECT_TRUE(face.CheckOrder());
    EXPECT_NEAR(face.normal.z, -1.0, 1e-6);
    EXPECT_NEAR(face.v[2].y, -1.0, 1e-6);
    EXPECT_NEAR(face.v[2].z, 10.0, 1e-6);
    // With false the same frame is applied backwards, so the face returns to where it started.
    face.Transform(frame, false);
    EXPECT_TRUE(face.v[2] == Pointf(0, 1, 0));
    EXPECT_NEAR(face.normal.z, 1.0, 1e-6);

    // A face of any size gets a unit normal (a part drawn in metres has faces
    // a millionth across); a face of no area gets none.
    for (const double size : {1e-3, 1e-6, 1e-9}) {
        // At size 1e-9 the cross product of the edges is only 1e-18 long, so a fixed cutoff on its
        // length would lose the normal here.
        CFace2 tiny(Point(0, 0, 0), Point(size, 0, 0), Point(0, size, 0), Point(0, 0, 1));
        tiny.Transform(CoordFrame(), true);
        EXPECT_NEAR(tiny.normal.z, 1.0, 1e-6) << size;
    }
    CFace2 flat(Point(0, 0, 0), Point(1, 1, 1), Point(2, 2, 2), Point(0, 0, 1));
    // The stored (0,0,1) is replaced by zero, unlike in ComputeNormal, which keeps the old normal
    // of a face whose corners are in line.
    flat.Transform(CoordFrame(), true);
    EXPECT_TRUE(flat.normal.IsIdentical(Pointf(0, 0, 0)));

    CFace2 scaled = UnitFace(Point(0, 0, 1));
    scaled.Scale(2.5);
    EXPECT_TRUE(scaled.v[1].IsIdentical(Pointf(2.5f, 0, 0)));
    EXPECT_TRUE(scaled.normal.IsIdentical(Pointf(0, 0, 1)));

    Point lo, hi;
    // Each bound is taken per axis over the three corners, so lo and hi need not be corners
    // themselves: x -1 to 1, y -2 to 5, z 0 to 7.
    CFace2(Point(1, -2, 3), Point(-1, 5, 0), Point(0, 0, 7), Point(0, 0, 1)).GetBoundingBox(lo, hi);
    EXPECT_TRUE(lo.IsIdentical(Point(-1, -2, 0)));
    EXPECT_TRUE(hi.IsIdentical(Point(1, 5, 7)));

    EXPECT_FALSE(GetFacesBoundingBox({}).IsValid());
    // The scaled face sets the upper 2.5 in X and Y, and the last one the lower -1 in Z; its zero
    // normal plays no part.
    const BoundingBox box = GetFacesBoundingBox({UnitFace(Point(0, 0, 1)), scaled, CFace2(Point(0, 0, -1), Point(1, 0, 0), Point(0, 1, 0), Point())});
    EXPECT_EQ(box, BoundingBox(Point(0, 0, -1), Point(2.5, 2.5, 0)));
}

TEST(IndexedFace, FaceAndNormalFromTheVertexList)
{
    // Entry 0 is far from the rest and not used by the faces below, so indices read one too low
    // would draw it in and spoil the result.
    const std::vector<Point> vertices = {Point(5, 5, 5), Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 0), Point(4, 0, 0)};
    const IndexedFace f(1, 2, 3);
    const CFace2 face = f.GetFace(vertices);
    EXPECT_TRUE(face.v[1].IsIdentical(Pointf(2, 0, 0)));
    EXPECT_TRUE(face.normal.IsIdentical(Pointf(0, 0, 1)));
    EXPECT_TRUE(face.CheckOrder());
    EXPECT_TRUE(f.GetNormal(vertices).IsIdentical(Pointf(0, 0, 1)));
    // Swapping two indices reverses the winding and with it the normal.
    EXPECT_TRUE(IndexedFace(1, 3, 2).GetNormal(vertices).IsIdentical(Pointf(0, 0, -1)));

    // Collinear vertices give a zero normal rather than an exception.
    EXPECT_TRUE(IndexedFace(1, 2, 4).GetNormal(vertices).IsIdentical(Pointf()));
    const IndexedFace zero;
    EXPECT_EQ(zero.i0 + zero.i1 + zero.i2, 0);
}

TEST(Plane, FromCoefficientsAndFromPointAndNormal)
{
    // The coefficients are divided by the normal's length of 2, which gives a unit N and P at 4 /
    // 2 = 2 along it. D() is minus the dot product of N and P, hence -2.
    const Plane p(0, 0, 2, 4);
    EXPECT_TRUE(p.N.IsIdentical(Point(0, 0, 1)));
    EXPECT_TRUE(p.P.IsIdentical(Point(0, 0, 2)));
    EXPECT_EQ(p.D(), -2.0);
    EXPECT_EQ(p.Side(Point(0, 0, 3)), 1);
    EXPECT_EQ(p.Side(Point(0, 0, 2.000000001)), 0);
    EXPECT_EQ(p.Side(Point(5, 5, 1)), -1);

    // The two kinds of test have different tolerances: 5e-6 below the plane is already below for
    // Side, yet still passes as on or above. Code that mixes them must expect such points to
    // answer both ways.
    const Point below(0, 0, 2 - 5e-6);
    EXPECT_TRUE(p.IsOnOrAbove(below));
    EXPECT_EQ(p.Side(below), -1);
    EXPECT_TRUE(p.IsOnOrBelow(below));
    EXPECT_FALSE(p.IsOnOrAbove(Point(0, 0, 1)));
    EXPECT_FALSE(p.IsOnOrBelow(Point(0, 0, 3)));

    // Point first, normal second; the normal is kept as given.
    const Plane q(Point(0, 0, 1), Point(0, 0, 2));
    EXPECT_TRUE(q.P.IsIdentical(Point(0, 0, 1)));
    EXPECT_TRUE(q.N.IsIdentical(Point(0, 0, 2)));
    // The distance is true even though N has length 2: z = 4 lies 3 above z = 1, where a bare dot
    // product would give 6.
    EXPECT_DOUBLE_EQ(q.Distance(Point(7, 7, 4)), 3.0);

    const Plane empty;
    EXPECT_TRUE(empty.N.IsIdentical(Point()) && empty.P.IsIdentical(Point()));

    std::ostringstream os;
    os << p;
    EXPECT_EQ(os.str(), "Plane: N:<0.000,0.000,1.000> P:<0.000,0.000,2.000>");

    const Plane ground(Point(), Point(0, 0, 1));
    EXPECT_TRUE(ground.IsFaceOnOrAbove(UnitFace(Point(0, 0, 1))));
    EXPECT_TRUE(ground.IsFaceOnOrBelow(UnitFace(Point(0, 0, 1))));
    // The corners have heights 0, 1 and -1. Both face tests need every corner on their side, so a
    // face across the plane fails both, while one lying in it passes both.
    const CFace2 tilted(Point(0, 0, 0), Point(1, 0, 1), Point(0, 1, -1), Point(0, 0, 1));
    EXPECT_FALSE(ground.IsFaceOnOrAbove(tilted));
    EXPECT_FALSE(ground.IsFaceOnOrBelow(tilted));
}

TEST(Plane, IntersectLine)
{
    const Plane p(0, 0, 1, 2);
    Point X = kUnset;
    // The code separates the cases: 0 for a parallel line, 2 for a line within the plane, 1 for a
    // single crossing. Only the last writes X.
    EXPECT_EQ(p.IntersectLine(Point(0, 0, 0), Point(1, 0, 0), X), 0);
    EXPECT_TRUE(X.IsIdentical(kUnset));
    EXPECT_EQ(p.IntersectLine(Point(0, 0, 2), Point(1, 1, 2), X), 2);
    EXPECT_TRUE(X.IsIdentical(kUnset));
    EXPECT_EQ(p.IntersectLine(Point(0, 0, 0), Point(0, 0, 1), X), 1); // beyond b: the whole line counts
    ExpectPointNear(X, Point(0, 0, 2));
}

TEST(Plane, IntersectFaceByTheSignsOfItsVertices)
{
    const Plane ground(Point(), Point(0, 0, 1));
    // The result is the number of points found, or 3 for a face in the plane, which writes none.
    // The order of points counts too: a corner on the plane comes before the crossing of the
    // opposite edge, and of two corners the lower-numbered comes first.
    const struct {
        const char* name;
        Point v0, v1, v2;
        int result;
        Point X1, X2;
    } cases[] = {
        {"apart above", {0, 0, 1}, {1, 0, 1}, {0, 1, 2}, 0, kUnset, kUnset},
        {"apart below", {0, 0, -1}, {1, 0, -1}, {0, 1, -2}, 0, kUnset, kUnset},
        {"v2 alone", {0, 0, -1}, {1, 0, -1}, {0, 1, 1}, 2, {0, 0.5, 0}, {0.5, 0.5, 0}},
        {"v0 alone", {0, 0, 1}, {1, 0, -1}, {0, 1, -1}, 2, {0.5, 0, 0}, {0, 0.5, 0}},
        {"v1 alone", {0, 0, -1}, {1, 0, 1}, {0, 1, -1}, 2, {0.5, 0, 0}, {0.5, 0.5, 0}},
        {"touching v0", {0, 0, 0}, {1, 0, 1}, {0, 1, 1}, 1, {0, 0, 0}, kUnset},
        {"v0 in, others across", {0, 0, 0}, {1, 0, 1}, {1, 1, -1}, 2, {0, 0, 0}, {1, 0.5, 0}},
        {"v1 in, others across", {0, 0, 1}, {1, 0, 0}, {0, 1, -1}, 2, {1, 0, 0}, {0, 0.5, 0}},
        {"v2 in, others across", {0, 0, 1}, {1, 0, -1}, {0, 1, 0}, 2, {0, 1, 0}, {0.5, 0, 0}},
        {"edge v0-v2", {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, 2, {0, 0, 0}, {0, 1, 0}},
        {"edge v1-v2", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, {1, 0, 0}, {0, 1, 0}},
        {"edge v0-v1", {0, 0, 0}, {1, 0, 0}, {0, 1, -1}, 2, {0, 0, 0}, {1, 0, 0}},
        {"coplanar", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, kUnset, kUnset},
    };
    for (const auto& c : cases) {
        // Reset for every case, so that a row expecting kUnset proves the output was not written.
        Point X1 = kUnset, X2 = kUnset;
        EXPECT_EQ(ground.IntersectFace(CFace2(c.v0, c.v1, c.v2, Point(0, 0, 1)), X1, X2), c.result) << c.name;
        ExpectPointNear(X1, c.X1);
        ExpectPointNear(X2, c.X2);
    }

    // Coincident corners are refused without touching the outputs.
    Point X1 = kUnset, X2 = kUnset;
    // The corners lie at z = -1 and z = 1, so by their signs alone this face would cross the
    // plane; the 0 comes from the coincidence.
    EXPECT_EQ(ground.IntersectFace(CFace2(Point(0, 0, -1), Point(0, 0, -1), Point(0, 1, 1), Point()), X1, X2), 0);
    EXPECT_TRUE(X1.IsIdentical(kUnset));
}

TEST(Intersections, IntersectPlanesUsesTheCoefficientConvention)
{
    Point X;
    // Each plane is solved as ax + by + cz + d = 0, so a last coefficient of -1 means x = 1.
    ASSERT_TRUE(IntersectPlanes(Plane(1, 0, 0, -1), Plane(0, 1, 0, -2), Plane(0, 0, 1, -3), X));
    ExpectPointNear(X, Point(1, 2, 3));

    // Scaled coefficients describe the same planes.
    ASSERT_TRUE(IntersectPlanes(Plane(2, 0, 0, -2), Plane(0, 0, 5, -15), Plane(0, 3, 0, -6), X));
    ExpectPointNear(X, Point(1, 2, 3));

    X = kUnset;
    // Two of the planes are parallel, so there is no single common point and X stays as it was.
    EXPECT_FALSE(IntersectPlanes(Plane(1, 0, 0, -1), Plane(1, 0, 0, -5), Plane(0, 0, 1, 0), X));
    EXPECT_TRUE(X.IsIdentical(kUnset));
}

TEST(Intersections, ClosestPointsOfLinesAndSegments)
{
    Point X = kUnset;
    // Parallel lines are refused, and below so is a first line whose two points coincide.
    EXPECT_FALSE(Point(0, 0, 0).ClosestPointOfLines(Point(1, 0, 0), Point(0, 1, 0), Point(1, 1, 0), X));
    EXPECT_TRUE(X.IsIdentical(kUnset));
    EXPECT_FALSE(Point(0, 0, 0).ClosestPointOfLines(Point(0, 0, 0), Point(0, 1, 0), Point(1, 1, 0), X));
    // The lines pass 5 apart, and X is the near point on the first line, not the middle of the
    // gap, which would be at z = 2.5.
    ASSERT_TRUE(Point(0, 0, 0).ClosestPointOfLines(Point(1, 0, 0), Point(0, 1, 5), Point(0, 2, 5), X));
    ExpectPointNear(X, Point(0, 0, 0));

    // The lines meet at (2,0,0), which is t = 2 on a-b, past its end. The segment version
    // therefore refuses and the line version accepts.
    const Point a(0, 0, 0), b(1, 0, 0), c(2, 1, 0), d(2, -1, 0);
    double t = -1, s = -1;
    X = kUnset;
    EXPECT_FALSE(ClosestPointsOfSegments(a, b, c, d, t, s, X));
    EXPECT_TRUE(X.IsIdentical(kUnset));
    ASSERT_TRUE(a.ClosestPointsOfLines(b, c, d, t, s, X));
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_DOUBLE_EQ(s, 0.5);
    ExpectPointNear(X, Point(2, 0, 0));

    Point X1, X2;
    // This overload gives the near point on each line. The second line starts at y = 1 and runs to
    // y = 2, so reaching y = 0 takes s = -1.
    ASSERT_TRUE(a.ClosestPointsOfLines(b, Point(0, 1, 5), Point(0, 2, 5), X1, X2, t, s));
    ExpectPointNear(X1, Point(0, 0, 0));
    ExpectPointNear(X2, Point(0, 0, 5));
    EXPECT_DOUBLE_EQ(s, -1.0);

    // Segments need not touch to succeed. These pass 3 apart, but both near points fall within
    // their ends.
    ASSERT_TRUE(ClosestPointsOfSegments(a, Point(2, 0, 0), Point(1, -1, 3), Point(1, 1, 3), t, s, X));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);

    double distance = -1;
    ASSERT_TRUE(LineLineDistance(a, b, Point(0, 1, 5), Point(0, 2, 5), distance));
    EXPECT_DOUBLE_EQ(distance, 5.0);
    // Parallel lines give false although their distance, 1 here, is well defined, so callers must
    // handle that case themselves.
    EXPECT_FALSE(LineLineDistance(a, b, Point(0, 1, 0), Point(3, 1, 0), distance));
}

TEST(Intersections, Segments2dAreInfiniteLines)
{
    Point2d X;
    double t = -1, s = -1;
    ASSERT_TRUE(IntersectSegments2d(Point2d(0, 0), Point2d(2, 2), Point2d(0, 2), Point2d(2, 0), X, &t, &s));
    EXPECT_TRUE(X == Point2d(1, 1));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);

    // The crossing at x = 3 lies beyond the first segment's end at x = 1 and is still reported.
    // The parameters are optional and left out here.
    ASSERT_TRUE(IntersectSegments2d(Point2d(0, 0), Point2d(1, 0), Point2d(3, -1), Point2d(3, 1), X));
    EXPECT_TRUE(X == Point2d(3, 0));
    EXPECT_FALSE(IntersectSegments2d(Point2d(0, 0), Point2d(1, 0), Point2d(0, 1), Point2d(1, 1), X));
    EXPECT_FALSE(IntersectSegments2d(Point2d(0, 0), Point2d(0, 0), Point2d(0, 1), Point2d(1, 1), X));
}

TEST(Intersections, CircleXYHitCounts)
{
    const Point centre(0, 0, 0);
    double t1 = -1, t2 = -1;
    Point X1, X2;
    // The circle acts as an upright cylinder: the hit is found in XY and z follows along the line.
    // The first hit is the one farther along, x = 1 at t = 0.75 with z = 3.
    EXPECT_EQ(Point(-2, 0, 0).IntersectCircleXY(Point(2, 0, 4), centre, 1.0, t1, t2, X1, X2), 2);
    EXPECT_DOUBLE_EQ(t1, 0.75);
    EXPECT_DOUBLE_EQ(t2, 0.25);
    ExpectPointNear(X1, Point(1, 0, 3));
    ExpectPointNear(X2, Point(-1, 0, 1));

    // A line that just touches counts as one hit, but both output points are filled with it.
    EXPECT_EQ(Point(-2, 1, 0).IntersectCircleXY(Point(2, 1, 0), centre, 1.0, t1, t2, X1, X2), 1);
    ExpectPointNear(X1, Point(0, 1, 0));
    ExpectPointNear(X2, Point(0, 1, 0));

    X1 = kUnset;
    // A miss sets both parameters to zero and leaves the points alone, so only the return value
    // tells a miss from a hit at t = 0.
    EXPECT_EQ(Point(-2, 2, 0).IntersectCircleXY(Point(2, 2, 0), centre, 1.0, t1, t2, X1, X2), 0);
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(t2, 0.0);
    EXPECT_TRUE(X1.IsIdentical(kUnset));

    // A vertical line has no direction in XY; an off-origin centre is honoured.
    EXPECT_EQ(Point(0, 0, 0).IntersectCircleXY(Point(0, 0, 5), centre, 1.0, t1, t2, X1, X2), 0);
    EXPECT_EQ(Point(0, 0, 0).IntersectCircleXY(Point(10, 0, 0), Point(5, 0, 0), 2.0, t1, t2, X1, X2), 2);
    ExpectPointNear(X1, Point(7, 0, 0));
    ExpectPointNear(X2, Point(3, 0, 0));
}

TEST(Intersections, SegmentTriangleToleratesHitsJustOutside)
{
    const Point p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    // The rows bracket the tolerance: stopping 5e-5 short of the plane or passing 5e-5 beyond a
    // corner still hits, stopping 1e-2 short does not. At (0.5005, 0.5005) the coordinates sum to
    // 1.001, too far past the hypotenuse even for the line version.
    const struct {
        const char* name;
        Point a, b;
        bool segmentHit, lineHit;
    } cases[] = {
        {"through the middle", {0.25, 0.25, 1}, {0.25, 0.25, -1}, true, true},
        {"ends 5e-5 above", {0.25, 0.25, 1}, {0.25, 0.25, 0.00005}, true, true},
        {"ends 1e-2 above", {0.25, 0.25, 1}, {0.25, 0.25, 0.01}, false, true},
        {"just beyond the corner", {1.00005, 0, 1}, {1.00005, 0, -1}, true, true},
        {"beyond the hypotenuse", {0.5005, 0.5005, 1}, {0.5005, 0.5005, -1}, false, false},
        {"beside the triangle", {2, 2, 1}, {2, 2, -1}, false, false},
        {"parallel", {0, 0, 1}, {1, 0, 1}, false, false},
    };
    for (const auto& c : cases) {
        Point X;
        EXPECT_EQ(IntersectSegmentTriangle(p0, p1, p2, c.a, c.b, X), c.segmentHit) << c.name;
        EXPECT_EQ(IntersectLineTriangle(p0, p1, p2, c.a, c.b, X), c.lineHit) << c.name;
        // The face method must agree with the free segment function on every row.
        EXPECT_EQ(UnitFace(Point(0, 0, 1)).IntersectSegment(c.a, c.b, X), c.segmentHit) << c.name;
    }

    Point X = kUnset;
    ASSERT_TRUE(IntersectSegmentTriangle(p0, p1, p2, Point(0.25, 0.25, 1), Point(0.25, 0.25, -1), X));
    ExpectPointNear(X, Point(0.25, 0.25, 0));
    // A miss inside the segment still leaves the crossing with the plane.
    EXPECT_FALSE(IntersectSegmentTriangle(p0, p1, p2, Point(2, 2, 1), Point(2, 2, -1), X));
    ExpectPointNear(X, Point(2, 2, 0));
}

TEST(Intersections, ClosestPointToZAxis)
{
    Point X;
    double t = -1;
    // Nearest is meant in XY: x stays 1 and y passes 0 halfway, so t = 0.5 and z is carried along
    // to 8.
    ASSERT_TRUE(Point(1, -1, 7).ClosestPointToZAxis(Point(1, 1, 9), X, t));
    EXPECT_DOUBLE_EQ(t, 0.5);
    ExpectPointNear(X, Point(1, 0, 8));
    // Every point of a vertical line is equally far from the axis, so there is no single nearest
    // one; a line of no length is refused as well.
    EXPECT_FALSE(Point(1, 1, 0).ClosestPointToZAxis(Point(1, 1, 5), X, t));
    EXPECT_FALSE(Point(1, 1, 0).ClosestPointToZAxis(Point(1, 1, 0), X, t));

    // The single precision overload must give the same answers, with its result still in a double
    // precision point.
    ASSERT_TRUE(Pointf(1, -1, 7).ClosestPointToZAxis(Pointf(1, 1, 9), X, t));
    EXPECT_DOUBLE_EQ(t, 0.5);
    ExpectPointNear(X, Point(1, 0, 8));
    EXPECT_FALSE(Pointf(1, 1, 0).ClosestPointToZAxis(Pointf(1, 1, 5), X, t));
}
