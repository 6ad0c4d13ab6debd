/*
 * Edits, transforms and measures a path of single-precision points held in one vector, which is
 * the only state. Growing, trimming, closing and subdividing go to the shared polyline helpers,
 * which work on that vector directly. The distance queries hand those helpers two functions, point
 * to point and point to segment, and so choose between space and the XY plane. Orientation gives
 * the sign that MakeCCW and MakeCW ask for by number.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "PolylineShared.h"
#include "bv/Matrix.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

using namespace bv::polyline_detail;

CPolylinef::CPolylinef(const Pointf& a, const Pointf& b) : points{a, b} {}

CPolylinef::CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c) : points{a, b, c} {}

CPolylinef::CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c, const Pointf& d) : points{a, b, c, d} {}

CPolylinef::CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c, const Pointf& d, const Pointf& e)
    : points{a, b, c, d, e}
{
}

CPolylinef::CPolylinef(const CPolyline& other)
{
    // Coordinates are narrowed to single precision one point at a time; reserving first keeps a
    // long path to one allocation.
    points.reserve(other.points.size());
    for (const Point& p : other.points)
        points.emplace_back(p);
}

CPolylinef::CPolylinef(const CPolyline2d& other)
{
    points.reserve(other.points.size());
    for (const Point2d& p : other.points)
        points.emplace_back(p);
}

void CPolylinef::Reserve(int n) { ReservePoints(points, n); }

CPolylinef& CPolylinef::Append(const CPolylinef& other)
{
    InsertRange(points, points.size(), other.points);
    return *this;
}

void CPolylinef::Prepend(const CPolylinef& other) { InsertRange(points, 0, other.points); }

void CPolylinef::RemoveLast()
{
    if (!points.empty())
        points.pop_back();
}

void CPolylinef::RemoveFirst()
{
    // Erasing at the front shifts the remaining points down, so the cost grows with the length,
    // unlike RemoveLast. An empty path is left alone.
    if (!points.empty())
        points.erase(points.begin());
}

void CPolylinef::Reverse() { std::reverse(points.begin(), points.end()); }

void CPolylinef::Trim(int i) { TrimPoints(points, i, "CPolylinef::Trim(), index >= size"); }

void CPolylinef::Close() { ClosePoints(points); }

BoundingBox CPolylinef::GetBoundingBox() const
{
    // An empty path returns the box just as it was constructed.
    BoundingBox box;
    for (const Pointf& p : points)
        box.Extend(Point(p));
    return box;
}

// The turn at the lowest vertex (smallest y, ties to the larger x). A repeated closing
// point is skipped so that the vertex before point 0 is the true previous one.
int CPolylinef::Orientation() const
{
    const int n = Size();
    if (n < 3)
        return 0;
    // The lowest vertex is a convex corner of a simple outline, so the turn there has the sign of
    // the whole. For (0,0), (1,0), (1,1), (0,1) the tie on y picks index 1, its neighbours are 0
    // and 2, and the cross product is 1: counter-clockwise.
    int low = 0;
    for (int i = 1; i < n; ++i) {
        const Pointf& p = points[static_cast<std::size_t>(i)];
        const Pointf& q = points[static_cast<std::size_t>(low)];
        if (p.y < q.y || (p.y == q.y && p.x > q.x))
            low = i;
    }
    int prev = low == 0 ? n - 1 : low - 1;
    int next = low == n - 1 ? 0 : low + 1;
    // For the closed square (1,0), (1,1), (0,1), (0,0), (1,0) low is 0 and prev would be 4, the
    // same point, which makes b - a zero and hides the turn. Taking n - 2 = 3 gives (0,0) as the
    // true neighbour.
    if ((low == 0 || low == n - 1) && points.front() == points.back()) {
        low = 0;
        prev = n - 2;
        next = 1;
    }
    const Pointf& a = points[static_cast<std::size_t>(prev)];
    const Pointf& b = points[static_cast<std::size_t>(low)];
    const Pointf& c = points[static_cast<std::size_t>(next)];
    const float cross = (b - a).CrossZ(c - a);
    return cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
}

// 1 and -1 are the values Orientation returns for the two directions.
bool CPolylinef::MakeCCW() { return MakeOrientation(*this, 1); }

bool CPolylinef::MakeCW() { return MakeOrientation(*this, -1); }

int CPolylinef::WindingNumber(const Pointf& p) const { return WindingNumberOf(points, p); }

void CPolylinef::Translate(const Pointf& d)
{
    for (Pointf& p : points)
        p += d;
}

void CPolylinef::Translate(float dx, float dy) { Translate(Pointf(dx, dy, 0.0f)); }

void CPolylinef::Translate(float dx, float dy, float dz) { Translate(Pointf(dx, dy, dz)); }

CPolylinef& CPolylinef::Scale(double s)
{
    for (Pointf& p : points)
        p *= s;
    return *this;
}

void CPolylinef::Scale(double sx, double sy, double sz)
{
    // The factors are narrowed once, so the products are taken in single precision. A negative sx
    // or sy alone mirrors the path and reverses its direction.
    const float fx = static_cast<float>(sx), fy = static_cast<float>(sy), fz = static_cast<float>(sz);
    for (Pointf& p : points) {
        p.x *= fx;
        p.y *= fy;
        p.z *= fz;
    }
}

void CPolylinef::SetZ(float z)
{
    for (Pointf& p : points)
        p.z = z;
}

void CPolylinef::ClampMinZ(float z)
{
    for (Pointf& p : points)
        if (p.z < z)
            p.z = z;
}

void CPolylinef::RotateZDegrees(double degrees)
{
    CoordFrame frame;
    frame.SetRotation(Point(0.0, 0.0, 1.0), 3.141592653589793 * degrees / 180.0);
    for (Pointf& p : points)
        p = frame.Transform(p);
}

double CPolylinef::Distance(const Pointf& p) const
{
    return PathDistance(
        points, p, [](const Pointf& a, const Pointf& b) { return a.Distance(b); },
        [](const Pointf& a, const Pointf& b, const Pointf& q) { return PointSegmentDistance(a, b, q); });
}

namespace {

// In the plane; a segment of two identical points is passed over (its first
// point is the end of the one before, or the path's first point).
double SegmentDistanceXY(const Pointf& from, const Pointf& to, const Pointf& p)
{
    const Point2d a(from.x, from.y);
    const Point2d b(to.x, to.y);
    // Infinity loses every minimum, so the segment drops out. A vertical step such as (1,2,0) to
    // (1,2,5) ends up here, because both ends are one point in the plane.
    if (a.IsIdentical(b))
        return std::numeric_limits<double>::infinity();
    return a.ClosestPointOnSegment(b, Point2d(p.x, p.y));
}

double PointDistanceXY(const Pointf& a, const Pointf& b) { return a.DistanceXY(b); }

}  // namespace

double CPolylinef::DistanceXY(const Pointf& p) const
{
    return PathDistance(points, p, PointDistanceXY, SegmentDistanceXY);
}

bool CPolylinef::Subdivide(double step, bool closing) { return SubdividePoints(points, step, closing); }

double CPolylinef::MaxDistanceXY(const CPolylinef& other) const { return MaxDistanceXY(other, 0.0); }

double CPolylinef::MaxDistanceXY(const CPolylinef& other, double limit) const
{
    return MaxVertexDistance(*this, other, limit, PointDistanceXY, SegmentDistanceXY);
}

double CPolylinef::MaxDistance(const CPolylinef& other, double limit) const
{
    return MaxVertexDistance(
        *this, other, limit, [](const Pointf& a, const Pointf& b) { return a.Distance(b); },
        [](const Pointf& a, const Pointf& b, const Pointf& q) { return PointSegmentDistance(a, b, q); });
}
