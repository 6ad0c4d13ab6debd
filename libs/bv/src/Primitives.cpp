/*
 * Handles triangles that carry their own normal, triangles given by vertex indices, and planes
 * kept as a normal N and a point P. Face corners are single precision, but order, area and normals
 * come from the double-precision turn in ExactEdgeCross. CheckOrder compares that turn with the
 * stored normal, FixOrder changes the corners to suit the normal, and ComputeNormal changes the
 * normal to suit the corners. IntersectFace classifies corners by offsets snapped to zero, then
 * uses IntersectLine for edges whose ends lie on opposite sides.
 */
#include "bv/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "InternalCheck.h"
#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/FaceAtFloatPrecision.h"
#include "bv/VertexHash.h"

namespace {

constexpr double kZero = 1e-8;

// (v0 - v2) x (v1 - v2), entirely in single precision.
Pointf EdgeCross(const Pointf v[3]) { return (v[0] - v[2]).Cross(v[1] - v[2]); }

// The same turn in double precision, made a unit vector (left as it is when zero).
Point UnitNormal(const Point& a, const Point& b, const Point& c)
{
    Point n = (a - c).Cross(b - c);
    n.Normalize();
    return n;
}

} // namespace

// ---- CFace2 ----

CFace2::CFace2(const Point& v0, const Point& v1, const Point& v2, const Point& n)
    : v{Pointf(v0), Pointf(v1), Pointf(v2)}, normal(n)
{
}

// The exception is a string literal, so a handler has to catch const char*.
Pointf& CFace2::GetVertex(int i)
{
    if (i < 0 || i > 2)
        throw "Illegal Index";
    return v[i];
}

// The comparison is strict: a face without area has a zero turn and fails, which is why Transform
// asks HasArea first.
bool CFace2::CheckOrder() const
{
    // In double precision: the float product lost the sign of faces a
    // thousandth of a millimetre across (a part drawn in metres).
    return ExactEdgeCross(*this).Dot(Point(normal)) > 0.0;
}

bool CFace2::FixOrder()
{
    if (CheckOrder())
        return true;
    // Exchanging two corners negates the turn while the normal stays. The result tells whether the
    // order was already right, not whether it is right now.
    std::swap(v[0], v[1]);
    return false;
}

void CFace2::ComputeNormal()
{
    // Any turn at all gives a direction: a tolerance here left the faces of
    // a part drawn in metres, a thousandth across, with their old normals.
    Point c = ExactEdgeCross(*this);
    if (c.Normalize())
        normal = Pointf(c);
}

bool CFace2::IsValid() const
{
    // Long enough edges are not sufficient: (0,0,0), (1,0,0), (2,0,0) may pass these tests, yet
    // its cross product is zero and the last line rejects it.
    if (v[0].Distance(v[1]) < POINT_TOLERANCE || v[1].Distance(v[2]) < POINT_TOLERANCE ||
        v[2].Distance(v[0]) < POINT_TOLERANCE)
        return false;
    return !EdgeCross(v).IsIdentical(Pointf());
}

// Corners are widened before subtracting, so small differences are not rounded to float. The
// corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); the length is twice the area.
Point ExactEdgeCross(const CFace2& face)
{
    const Pointf* v = face.v;
    return (Point(v[0]) - Point(v[2])).Cross(Point(v[1]) - Point(v[2]));
}

WeldFloor WeldFloorOf(const std::vector<CFace2>& faces)
{
    // Enough corners for a median that a few strays cannot move, few enough
    // that a weld of millions of triangles does not notice the work.
    constexpr std::size_t kSampled = 4096;
    const std::size_t corners = 3 * faces.size();
    // The sample size is a target, not a cap: 30000 corners give stride 7 and 4286 samples, while
    // 8190 corners still give stride 1 and are all read.
    const std::size_t stride = std::max<std::size_t>(1, corners / kSampled);
    std::vector<float> magnitudes;
    magnitudes.reserve(corners / stride + 1);
    for (std::size_t c = 0; c < corners; c += stride) {
        const Pointf& p = faces[c / 3].v[c % 3];
        magnitudes.push_back(std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
    }
    if (magnitudes.empty())
        return {};
    const auto middle = magnitudes.begin() + static_cast<std::ptrdiff_t>(magnitudes.size() / 2);
    // NaN is ordered after every number; a plain < would break the strict weak ordering that
    // nth_element requires.
    std::nth_element(magnitudes.begin(), middle, magnitudes.end(),
                     [](float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    return WeldFloorFor(*middle);
}

bool RepeatsACorner(const CFace2& face, WeldFloor floor)
{
    const Pointf* v = face.v;
    return SameAtFloatPrecision(v[0], v[1], floor) || SameAtFloatPrecision(v[1], v[2], floor) ||
           SameAtFloatPrecision(v[2], v[0], floor);
}

bool HasArea(const CFace2& face) { return !ExactEdgeCross(face).IsIdentical(Point()); }

void CFace2::Transform(const CoordFrame& frame, bool toWorld)
{
    // A face of no area has no side its order could disagree with.
    BV_VERIFY(!HasArea(*this) || CheckOrder(), "Bad CFace order in CFace2::Transform");
    for (Pointf& p : v)
        p = toWorld ? frame.Transform(p) : frame.InverseTransform(p);
    // A unit normal at any size: the float product left faces of a part
    // drawn in metres a normal far shorter than one.
    Point n = ExactEdgeCross(*this);
    // Unlike ComputeNormal, the result is stored even when the turn is zero, so a face without
    // area does not keep its old normal.
    n.Normalize();
    normal = Pointf(n);
}

void CFace2::GetBoundingBox(Point& min, Point& max) const
{
    min = max = Point(v[0]);
    for (int i = 1; i < 3; ++i) {
        const Point p(v[i]);
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
    }
}

BoundingBox GetFacesBoundingBox(const std::vector<CFace2>& faces)
{
    BoundingBox box;
    for (const CFace2& f : faces) {
        box.Extend(f.v[0]);
        box.Extend(f.v[1]);
        box.Extend(f.v[2]);
    }
    return box;
}

// ---- IndexedFace ----

Pointf IndexedFace::GetNormal(const std::vector<Point>& vertices) const
{
    // The indices are not range-checked; they must be below vertices.size().
    return Pointf(UnitNormal(vertices[i0], vertices[i1], vertices[i2]));
}

CFace2 IndexedFace::GetFace(const std::vector<Point>& vertices) const
{
    const Point& a = vertices[i0];
    const Point& b = vertices[i1];
    const Point& c = vertices[i2];
    return CFace2(a, b, c, UnitNormal(a, b, c));
}

// ---- Plane ----

Plane::Plane(double a, double b, double c, double d)
{
    // Describes the plane ax + by + cz = d: (0, 0, 2, 6) gives N = (0,0,1) and P = (0,0,3). The
    // vector (a, b, c) must not be zero, as its length is a divisor.
    const Point abc(a, b, c);
    const double len = abc.Length();
    N = abc / len;
    P = N * (d / len);
}

double Plane::Distance(const Point& X) const { return std::fabs(N.Dot(X - P)) / N.Length(); }

int Plane::Side(const Point& X) const
{
    const double s = N.Dot(X - P);
    if (std::fabs(s) < kZero)
        return 0;
    return s > 0.0 ? 1 : -1;
}

namespace {

// Snapping to exactly 0.0 lets IntersectFace test for a corner in the plane with ==.
double SignedOffset(const Plane& plane, const Point& X)
{
    const double s = plane.N.Dot(X - plane.P);
    return std::fabs(s) <= kZero ? 0.0 : s;
}

} // namespace

bool Plane::IsOnOrAbove(const Point& X) const
{
    // A point within POINT_TOLERANCE passes whichever side it is on, so it counts as both
    // on-or-above and on-or-below.
    return Distance(X) < POINT_TOLERANCE || SignedOffset(*this, X) >= 0.0;
}

bool Plane::IsOnOrBelow(const Point& X) const
{
    return Distance(X) < POINT_TOLERANCE || SignedOffset(*this, X) <= 0.0;
}

bool Plane::IsFaceOnOrAbove(const CFace2& face) const
{
    return IsOnOrAbove(face.v[0]) && IsOnOrAbove(face.v[1]) && IsOnOrAbove(face.v[2]);
}

bool Plane::IsFaceOnOrBelow(const CFace2& face) const
{
    return IsOnOrBelow(face.v[0]) && IsOnOrBelow(face.v[1]) && IsOnOrBelow(face.v[2]);
}

// Returns 1 with X set, 0 for a parallel line off the plane, or 2 for a line in it; X is written
// only for 1. The line is unbounded, as t is not held to 0..1. For z = 3 with D() at -3, a =
// (0,0,1) and b = (0,0,5) give t = 2/4 and X = (0,0,3).
int Plane::IntersectLine(const Point& a, const Point& b, Point& X) const
{
    const Point r = b - a;
    const double den = N.Dot(r);
    const double num = N.Dot(a) + D();
    if (std::fabs(den) < kZero)
        return std::fabs(num) < kZero ? 2 : 0;
    const double t = -num / den;
    X = a + r * t;
    return 1;
}

// Returns 0 for no contact, 1 for a touch at corner X1, 2 for a segment X1 to X2, and 3 for a face
// in the plane, where X1 and X2 are not set.
int Plane::IntersectFace(const CFace2& face, Point& X1, Point& X2) const
{
    const Point p[3] = {Point(face.v[0]), Point(face.v[1]), Point(face.v[2])};
    if (!BV_VERIFY(p[0] != p[1], "p1!=p2") || !BV_VERIFY(p[0] != p[2], "p1!=p3") ||
        !BV_VERIFY(p[1] != p[2], "p2!=p3"))
        return 0;

    const double s[3] = {SignedOffset(*this, p[0]), SignedOffset(*this, p[1]), SignedOffset(*this, p[2])};
    if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0))
        return 0;
    if (std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]) == 0.0) {
        spdlog::trace("COPLANAR");
        return 3;
    }

    // Crossing of the line from p[i] to p[j]; it must exist, the two ends lie
    // strictly on opposite sides.
    bool crossingsFound = true;
    const auto crossing = [&](int i, int j, Point& X, const char* check) {
        crossingsFound = BV_VERIFY(IntersectLine(p[i], p[j], X) == 1, check) && crossingsFound;
    };
    const auto opposite = [&](int i, int j) { return (s[i] > 0 && s[j] < 0) || (s[i] < 0 && s[j] > 0); };
    const auto alone = [&](int i, int j, int k) { return opposite(i, j) && opposite(i, k); };

    int result = 0;
    // With no corner in the plane and mixed signs, one corner stands alone, and both edges leaving
    // it cross. Offsets (1, 1, -1) single out corner 2.
    if (alone(2, 0, 1)) {
        crossing(0, 2, X1, "n1==1");
        crossing(1, 2, X2, "n2==1");
        result = 2;
    } else if (alone(0, 1, 2)) {
        crossing(1, 0, X1, "n1==1");
        crossing(2, 0, X2, "n2==1");
        result = 2;
    } else if (alone(1, 0, 2)) {
        crossing(0, 1, X1, "n1==1");
        crossing(2, 1, X2, "n2==1");
        result = 2;
    } else {
        // At least one vertex lies in the plane.
        for (int i = 0; i < 3 && result == 0; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            if (s[i] != 0.0)
                continue;
            if (s[j] != 0.0 && s[k] != 0.0) {
                // Offsets (0, 1, -1) run the segment from corner 0 to the crossing on the opposite
                // edge; (0, 1, 1) only touch at corner 0.
                if (opposite(j, k)) {
                    X1 = p[i];
                    if (i == 0)
                        crossing(2, 1, X2, "n2==1");
                    else if (i == 1)
                        crossing(0, 2, X2, "n2==1");
                    else
                        crossing(0, 1, X2, "n2==1");
                    spdlog::trace("P");
                    result = 2;
                } else {
                    X1 = p[i];
                    result = 1;
                }
            } else {
                // Two corners in the plane make the shared edge, lower index first: (0, 1, 0)
                // gives corners 0 and 2.
                const int other = s[j] == 0.0 ? j : k;
                X1 = p[std::min(i, other)];
                X2 = p[std::max(i, other)];
                spdlog::trace("E");
                result = 2;
            }
        }
        // A NaN offset can lead here, since it is neither zero nor on a side.
        if (result == 0)
            spdlog::trace("ERR");
    }
    return crossingsFound ? result : 0;
}

std::ostream& operator<<(std::ostream& os, const Plane& plane) { return os << "Plane: N:" << plane.N << " P:" << plane.P; }

double CFace2::CornerNormalZ() const
{
    // Measured from the corners, not from the stored normal, and widened before subtracting. A
    // face without area yields 0, as a vertical one does.
    const double ux = double(v[1].x) - v[0].x, uy = double(v[1].y) - v[0].y, uz = double(v[1].z) - v[0].z;
    const double wx = double(v[2].x) - v[0].x, wy = double(v[2].y) - v[0].y, wz = double(v[2].z) - v[0].z;
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return length > 0 ? nz / length : 0.0;
}
