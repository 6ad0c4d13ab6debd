/*
 * Finds where lines, planes, triangles and circles meet or come nearest. Line routines return
 * parameters along a line, 0 at its first point and 1 at its second, beside the point itself. The
 * 3D line and 2D segment routines share NearestParameters, and the triangle tests share
 * SegmentPlaneTriangle. Parallel or zero-length input gives false or a count of 0 instead of a
 * division by zero.
 */
#include <cmath>

#include "bv/Primitives.h"

namespace {

constexpr double kZero = 1e-8;

// Limits of the triangle hit tests on line parameters and triangle
// coordinates: hits just past an edge or an end still count.
const double kLo = -std::sqrt(kZero);
// The root of 1e-8 is 1e-4, so parameters from -0.0001 to 1.0001 pass.
const double kHi = 1.0 + std::sqrt(kZero);

bool IsNullVector(const Point& v) { return std::fabs(v.x) < kZero && std::fabs(v.y) < kZero && std::fabs(v.z) < kZero; }

bool IsNullVectorEq(const Point& v) { return DOUBLE_EQ(v.x, 0.0) && DOUBLE_EQ(v.y, 0.0) && DOUBLE_EQ(v.z, 0.0); }

// Parameters t (line a + u t) and s (line c + v s) of the nearest points of two
// lines, given w = a - c. False for parallel lines.
bool NearestParameters(const Point& u, const Point& v, const Point& w, double& t, double& s)
{
    const double uu = u.Dot(u), uv = u.Dot(v), vv = v.Dot(v);
    // This equals the squared length of u x v, which is 0 for parallel lines; it thus grows with
    // the lengths of u and v as well as with the angle.
    const double den = uu * vv - uv * uv;
    if (std::fabs(den) < kZero)
        return false;
    // The joining vector w + u t - v s must be square to both lines, which gives two equations for
    // t and s. With u = (1,0,0), v = (0,1,0) and w = (-2,1,0), t is 2 and s is 1.
    t = (w.Dot(v) * uv - w.Dot(u) * vv) / den;
    s = (w.Dot(v) + uv * t) / vv;
    return true;
}

bool SegmentPlaneTriangle(const Point& p0, const Point& p1, const Point& p2, const Point& n, const Point& a,
                          const Point& b, bool limitLine, Point& X)
{
    const Point e1 = p1 - p0, e2 = p2 - p0;
    const Point r = b - a;
    const double den = n.Dot(r);
    if (std::fabs(den) < kZero)
        return false;
    // The length of n cancels out here, so n need not be a unit vector. A line from 4 above the
    // plane to 4 below it gives t = 0.5.
    const double t = -n.Dot(a - p0) / den;
    if (limitLine && (t < kLo || t > kHi))
        return false;
    // X is set before the inside test, so it may have changed even when the result is false.
    X = a + r * t;

    const double uu = e1.Dot(e1), uv = e1.Dot(e2), vv = e2.Dot(e2);
    const Point w = X - p0;
    const double wu = w.Dot(e1), wv = w.Dot(e2);
    const double D = uv * uv - uu * vv;
    // s and q are the coordinates of X along e1 and e2 from p0. For the triangle (0,0), (1,0),
    // (0,1) and X at (0.25, 0.5), D is -1, s is 0.25 and q is 0.5; their sum 0.75 is within the
    // limit, so X is inside.
    const double s = (uv * wv - vv * wu) / D;
    if (s < kLo || s > kHi)
        return false;
    const double q = (uv * wu - uu * wv) / D;
    return q >= kLo && s + q <= kHi;
}

// Not a unit vector: its length is twice the triangle's area. A triangle without area gives a zero
// normal, which SegmentPlaneTriangle turns down like a line parallel to the plane.
Point TriangleNormal(const Point& p0, const Point& p1, const Point& p2) { return (p2 - p1).Cross(p0 - p1); }

} // namespace

bool IntersectPlanes(const Plane& p1, const Plane& p2, const Plane& p3, Point& X)
{
    const Point n23 = p2.N.Cross(p3.N);
    const double det = p1.N.Dot(n23);
    // An exact test: planes that are nearly parallel still give a point, which may lie far off.
    if (det == 0.0)
        return false;
    // No leading minus: with planes made from coefficients this is the common
    // point of a*x + b*y + c*z + d = 0, which the view frustum relies on.
    X = (n23 * p1.D() + p3.N.Cross(p1.N) * p2.D() + p1.N.Cross(p2.N) * p3.D()) / det;
    return true;
}

bool Point::ClosestPointOfLines(const Point& b, const Point& c, const Point& d, Point& X) const
{
    double t = 0.0, s = 0.0;
    return ClosestPointsOfLines(b, c, d, t, s, X);
}

bool Point::ClosestPointsOfLines(const Point& b, const Point& c, const Point& d, double& t, double& s, Point& X) const
{
    const Point v = d - c;
    if (IsNullVector(v))
        return false;
    const Point u = b - *this;
    if (IsNullVector(u))
        return false;
    double tt = 0.0, ss = 0.0;
    if (!NearestParameters(u, v, *this - c, tt, ss))
        return false;
    // The outputs are written after the last test, so a false result leaves them as they were.
    t = tt;
    s = ss;
    X = *this + u * tt;
    return true;
}

bool Point::ClosestPointsOfLines(const Point& b, const Point& c, const Point& d, Point& X1, Point& X2, double& t,
                                 double& s) const
{
    const Point v = d - c;
    if (IsNullVectorEq(v))
        return false;
    const Point u = b - *this;
    if (IsNullVectorEq(u))
        return false;
    const double uu = u.Dot(u), uv = u.Dot(v), vv = v.Dot(v);
    if (DOUBLE_EQ(uu * vv - uv * uv, 0.0))
        return false;
    double tt = 0.0, ss = 0.0;
    NearestParameters(u, v, *this - c, tt, ss);
    t = tt;
    s = ss;
    X1 = *this + u * tt;
    X2 = c + v * ss;
    return true;
}

// Takes the nearest points of the two unbounded lines and fails if either falls outside its
// segment, here with no tolerance at the ends. The segments need not touch; X is the point on the
// first one.
bool ClosestPointsOfSegments(const Point& a, const Point& b, const Point& c, const Point& d, double& t, double& s, Point& X)
{
    double tt = 0.0, ss = 0.0;
    Point x;
    if (!a.ClosestPointsOfLines(b, c, d, tt, ss, x))
        return false;
    if (tt < 0.0 || tt > 1.0 || ss < 0.0 || ss > 1.0)
        return false;
    t = tt;
    s = ss;
    X = x;
    return true;
}

bool LineLineDistance(const Point& a, const Point& b, const Point& c, const Point& d, double& distance)
{
    Point x1, x2;
    double t = 0.0, s = 0.0;
    if (!a.ClosestPointsOfLines(b, c, d, x1, x2, t, s))
        return false;
    distance = x1.Distance(x2);
    return true;
}

bool IntersectSegments2d(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d, Point2d& X, double* t,
                         double* s)
{
    const Point2d v = d - c;
    if (std::fabs(v.x) < kZero && std::fabs(v.y) < kZero)
        return false;
    const Point2d u = b - a;
    if (std::fabs(u.x) < kZero && std::fabs(u.y) < kZero)
        return false;
    double tt = 0.0, ss = 0.0;
    if (!NearestParameters(Point(u), Point(v), Point(a - c), tt, ss))
        return false;
    // The inputs are treated as unbounded lines: X may lie beyond their ends, and a caller that
    // needs a hit within them has to test t and s. Either pointer may be null.
    X = a + u * tt;
    if (t)
        *t = tt;
    if (s)
        *s = ss;
    return true;
}

int Point::IntersectCircleXY(const Point& b, const Point& centre, double radius, double& t1, double& t2, Point& X1,
                             Point& X2) const
{
    const Point a1 = *this - centre, b1 = b - centre;
    const double dx = b1.x - a1.x, dy = b1.y - a1.y;
    const double A = dx * dx + dy * dy;
    const double B = 2.0 * (dx * a1.x + dy * a1.y);
    const double C = a1.x * a1.x + a1.y * a1.y - radius * radius;
    // Puts the line into the circle's equation and solves A t^2 + B t + C = 0. From (-2,0) to
    // (2,0) with a unit circle at the origin, A = 16, B = -16 and C = 3, so t1 is 0.75 and t2 is
    // 0.25: t1 is the hit further along.
    const double disc = B * B - 4.0 * A * C;
    if (std::fabs(A) < kZero || disc < 0.0) {
        t1 = t2 = 0.0;
        return 0;
    }
    const double root = std::sqrt(disc);
    t1 = (root - B) / (2.0 * A);
    t2 = (-B - root) / (2.0 * A);
    const Point d = b - *this;
    // The full vector is used, so the hits take their z from the line although the circle test
    // ignored it.
    X1 = *this + d * t1;
    X2 = *this + d * t2;
    return DOUBLE_EQ(disc, 0.0) ? 1 : 2;
}

bool IntersectSegmentTriangle(const Point& p0, const Point& p1, const Point& p2, const Point& a, const Point& b, Point& X)
{
    return SegmentPlaneTriangle(p0, p1, p2, TriangleNormal(p0, p1, p2), a, b, true, X);
}

bool IntersectLineTriangle(const Point& p0, const Point& p1, const Point& p2, const Point& a, const Point& b, Point& X)
{
    return SegmentPlaneTriangle(p0, p1, p2, TriangleNormal(p0, p1, p2), a, b, false, X);
}

bool CFace2::IntersectSegment(const Point& a, const Point& b, Point& X) const
{
    return SegmentPlaneTriangle(v[0], v[1], v[2], normal, a, b, true, X);
}

bool Point::ClosestPointToZAxis(const Point& b, Point& X, double& t) const
{
    const Point d = b - *this;
    if (IsNullVectorEq(d))
        return false;
    const double g = d.x * d.x + d.y * d.y;
    if (DOUBLE_EQ(g, 0.0))
        return false;
    // Least x^2 + y^2 along the line, whose z plays no part; a line parallel to the axis was
    // turned away above. From (-1,2,0) to (3,2,8), t is 0.25 and X is (0,2,2). t is not held to
    // 0..1.
    t = -(x * d.x + y * d.y) / g;
    X = *this + d * t;
    return true;
}

bool Pointf::ClosestPointToZAxis(const Pointf& b, Point& X, double& t) const
{
    const Pointf d = b - *this;
    if (DOUBLE_EQ(d.x, 0.0) && DOUBLE_EQ(d.y, 0.0) && DOUBLE_EQ(d.z, 0.0))
        return false;
    const float g = d.x * d.x + d.y * d.y;
    if (DOUBLE_EQ(g, 0.0))
        return false;
    // Worked out in float throughout and widened at the end, so the last digits can differ from
    // the Point version.
    const float tf = -(x * d.x + y * d.y) / g;
    t = tf;
    X = Point(*this + d * tf);
    return true;
}
