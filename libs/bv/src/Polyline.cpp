/*
 * Keeps an ordered list of 3D points and edits, measures and compares it. The work is mostly
 * handed to shared templates, with small callbacks deciding whether a distance is taken in space
 * or in plan. Lengths along the line used for fractions and cuts are plan lengths, so a caller
 * must not mix them with Length(). The one-way comparison class at the end files one line's
 * segments once, for a fixed limit, so that many other lines can then be measured against it.
 */
#include "bv/Polyline.h"

#include <algorithm>
#include <cmath>

#include "PolylineShared.h"
#include "bv/Polyline2d.h"
#include "bv/PolylineReach.h"

using namespace bv::polyline_detail;

namespace {

Point Flat(const Point& p) { return Point(p.x, p.y, 0.0); }

// The XY walk shared by PointAtFraction and InsertPointAtFraction; the point found has z = 0.
int WalkToLengthXY(const std::vector<Point>& points, double target, Point& at)
{
    // Both callbacks ignore z, so target must be a plan length such as LengthXY() gives. From
    // (0,0,0) to (3,0,4) the length in space is 5 but the walk covers only 3.
    return WalkToLength(
        points, target, at, [](const Point& a, const Point& b) { return a.DistanceXY(b); },
        [](const Point& a, const Point& b, double t) { return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0); });
}

}  // namespace

CPolyline::CPolyline(const CPolylinef& other)
{
    points.reserve(other.points.size());
    for (const Pointf& p : other.points)
        points.emplace_back(p);
}

CPolyline::CPolyline(const CPolyline2d& other)
{
    points.reserve(other.points.size());
    for (const Point2d& p : other.points)
        points.emplace_back(p.x, p.y, 0.0);
}

void CPolyline::Reserve(int n) { ReservePoints(points, n); }

void CPolyline::Append(const CPolyline& other) { InsertRange(points, points.size(), other.points); }

// Out-of-range indices are clamped: in a line of three points, 7 appends at index 3 and -2 inserts
// at index 0.
void CPolyline::Insert(int i, const Point& p)
{
    if (i >= Size()) {
        points.push_back(p);
        return;
    }
    points.insert(points.begin() + std::max(i, 0), p);
}

bool CPolyline::RemoveLast()
{
    if (points.empty())
        return false;
    points.pop_back();
    return true;
}

void CPolyline::Reverse() { std::reverse(points.begin(), points.end()); }

void CPolyline::Trim(int i) { TrimPoints(points, i, "CPolyline::Trim(), index >= size"); }

void CPolyline::SetStart(int i) { RotateStart(points, i); }

void CPolyline::Close() { ClosePoints(points); }

double CPolyline::Length() const
{
    return PathLength(points, [](const Point& a, const Point& b) { return a.Distance(b); });
}

double CPolyline::LengthXY() const
{
    return PathLength(points, [](const Point& a, const Point& b) { return a.DistanceXY(b); });
}

// An empty line gives the box as constructed, not extended by a point.
BoundingBox CPolyline::GetBoundingBox() const
{
    BoundingBox box;
    for (const Point& p : points)
        box.Extend(p);
    return box;
}

// Two equal points are not a loop: a closed line has at least three entries, the last repeating
// the first.
bool CPolyline::IsClosed() const { return points.size() >= 3 && points.back() == points.front(); }

int CPolyline::Orientation() const { return ShoelaceOrientation(points); }

bool CPolyline::MakeCCW() { return MakeOrientation(*this, 1); }

bool CPolyline::MakeCW() { return MakeOrientation(*this, -1); }

int CPolyline::WindingNumber(const Point& p) const { return WindingNumberOf(points, p); }

void CPolyline::Translate(const Point& d)
{
    for (Point& p : points)
        p += d;
}

void CPolyline::Translate(double dx, double dy) { Translate(Point(dx, dy, 0.0)); }

void CPolyline::Translate(double dx, double dy, double dz) { Translate(Point(dx, dy, dz)); }

// Scales about the origin, so a line lying away from it also moves: with s = 2, x = 10 becomes 20.
CPolyline& CPolyline::Scale(double s)
{
    for (Point& p : points)
        p *= s;
    return *this;
}

void CPolyline::SetZ(double z)
{
    for (Point& p : points)
        p.z = z;
}

void CPolyline::ClampMinZ(double z)
{
    for (Point& p : points)
        if (p.z < z)
            p.z = z;
}

void CPolyline::RotateAbout(double degrees, double cx, double cy) { RotatePointsAbout(points, degrees, cx, cy); }

// An empty line gives 0, which is no index into it, so check Size() before using the result.
// Squared distances order the points as the distances would, without the root.
int CPolyline::ClosestPointIndex(const Point& p) const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    return ClosestIndex(points, [&p](const Point& q) { return p.DistanceSquared(q); });
}

int CPolyline::ClosestPointIndexXY(const Point& p) const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    return ClosestIndex(points, [&p](const Point& q) { return p.DistanceXYSquared(q); });
}

double CPolyline::Distance(const Point& p) const
{
    return PathDistance(
        points, p, [](const Point& a, const Point& b) { return a.Distance(b); },
        [](const Point& a, const Point& b, const Point& q) { return PointSegmentDistance(a, b, q); });
}

double CPolyline::DistanceXY(const Point& p) const
{
    return PathDistance(
        points, p, [](const Point& a, const Point& b) { return a.DistanceXY(b); },
        [](const Point& a, const Point& b, const Point& q) { return PointSegmentDistanceXY(a, b, q); });
}

// The search runs in plan, and nearest comes back with z = 0 whatever the line's height there.
double CPolyline::ClosestPointXY(const Point& p, Point& nearest, double& distance) const
{
    return ClosestPointParamOf(
        points, Point2d(p), nearest, distance, [](const Point& q) { return Point2d(q); },
        [](const Point2d& foot) { return Point(foot.x, foot.y, 0.0); });
}

Point CPolyline::PointAtFraction(double f) const
{
    return PointAtFractionOf(
        points, f, [this] { return LengthXY(); },
        [this](double target, Point& at) { return WalkToLengthXY(points, target, at); });
}

// Returns the new point's index, or -1 when nothing was inserted. At or beyond an end, the end
// point is doubled with its own z. Inside, on (0,0) to (10,0) with f = 0.25, the walk goes 2.5 and
// the new point (2.5,0) lands at index 1.
int CPolyline::InsertPointAtFraction(double f)
{
    if (points.empty())
        return -1;
    if (f <= 0.0) {
        const Point first = points.front();
        points.insert(points.begin(), first);
        return 0;
    }
    if (f >= 1.0) {
        const Point last = points.back();
        points.push_back(last);
        return Size() - 1;
    }
    Point at;
    const int i = WalkToLengthXY(points, f * LengthXY(), at);
    // The point goes in before i, the end of the segment it lies on, so 0 names no segment.
    if (i == 0)
        return -1;
    points.insert(points.begin() + i, at);
    return i;
}

// Points move in plan only: Flat removes the height before averaging, and the second callback puts
// back p's own z. The result is true whatever the passes changed.
bool CPolyline::Smooth(double moveLimit, double restoreLimit, double factor, int passes)
{
    SmoothPoints(
        points, moveLimit, restoreLimit, factor, passes, Flat,
        [](const Point& mid, const Point& p) { return Point(mid.x, mid.y, p.z); },
        [](const Point& a, const Point& b) { return a.DistanceXY(b); });
    return true;
}

bool CPolyline::Subdivide(double step, bool closing) { return SubdividePoints(points, step, closing); }

// Keeps the start of the line up to a plan length; a length at or past the total keeps it all.
// With (0,0), (10,0), (10,10) and 15, the second segment starts at 10 walked, so the cut falls at
// (15 - 10) / 10 = 0.5 of it, at (10,5). Height is interpolated along with x and y.
void CPolyline::CutAtLength(double length)
{
    if (points.empty())
        return;
    std::vector<Point> out;
    out.push_back(points.front());
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        const double len = a.DistanceXY(b);
        if (length < walked + len) {
            out.push_back(len > 0.0 ? a + (b - a) * ((length - walked) / len) : a);
            break;
        }
        out.push_back(b);
        walked += len;
    }
    // The result is built apart because a and b refer into points during the loop.
    points.swap(out);
}

double CPolyline::MaxDistanceXY(const CPolyline& other) const { return MaxDistanceXY(other, 0.0); }

namespace {

// Shared by CPolyline and CPolylineReach, so that both measure vertices alike.
double PointDistanceXYOf(const Point& a, const Point& b) { return a.DistanceXY(b); }

}  // namespace

double CPolyline::MaxDistanceXY(const CPolyline& other, double limit) const
{
    return MaxVertexDistance(*this, other, limit, PointDistanceXYOf, PointSegmentDistanceXY);
}

struct CPolylineReach::Cells : SegmentCells<Point> {};

CPolylineReach::CPolylineReach(const CPolyline& to, double limit) : to(to), limit(limit)
{
    auto filed = std::make_unique<Cells>();
    // Without a positive limit, or when Build declines, cells stays null and queries go without
    // the filing.
    if (limit > 0.0 && filed->Build(to.points, limit))
        cells = std::move(filed);
}

// Defined after Cells, since a unique pointer can be destroyed only where its type is complete.
CPolylineReach::~CPolylineReach() = default;

double CPolylineReach::MaxDistanceXYFrom(const CPolyline& from) const
{
    return MaxVertexDistanceTo(from.points, to.points, cells.get(), limit, PointDistanceXYOf, PointSegmentDistanceXY);
}

// For each vertex of from, takes the least excess over to's segments, then returns the greatest of
// these, capped at limit. A vertex 0.5 from a segment with allowance 0.2 and an own allowance of
// 0.1 exceeds by 0.2. The result is -1 when from is empty or to has no segment.
double CPolylineReach::MaxDistanceXYBeyondFrom(const CPolyline& from,
                                                const std::function<double(std::size_t)>& allowance,
                                                const std::function<double(std::size_t)>& fromAllowance) const
{
    if (from.points.empty() || to.points.size() < 2)
        return -1.0;
    // Starting at zero makes vertices within their allowances, whose excess is negative, count as
    // 0.
    double worst = 0.0;
    for (std::size_t j = 0; j < from.points.size(); ++j) {
        const Point& p = from.points[j];
        const double own = fromAllowance(j);
        // Stays infinite if Near offers no segment, so the limit test below then ends the search.
        double d = HUGE_VAL;
        const auto measure = [&](std::size_t i) {
            // Allowances are indexed by a segment's first point. They are subtracted before
            // comparing, so a farther segment can win: 0.5 - 0.4 beats 0.3 - 0.1.
            const double beyond = PointSegmentDistanceXY(to.points[i - 1], to.points[i], p) - allowance(i - 1) - own;
            if (beyond < d)
                d = beyond;
        };
        if (cells) {
            cells->Near(p, measure);
        } else {
            for (std::size_t i = 1; i < to.points.size(); ++i)
                measure(i);
        }
        // A point that is no number is near nothing: beyond any limit.
        if (!(d < limit))
            return limit;
        worst = std::max(worst, d);
    }
    return worst;
}

// Heights count here, unlike in MaxDistanceXY, which sees no gap between a line and its copy
// raised straight up.
double CPolyline::MaxDistance(const CPolyline& other, double limit) const
{
    return MaxVertexDistance(
        *this, other, limit, [](const Point& a, const Point& b) { return a.Distance(b); },
        [](const Point& a, const Point& b, const Point& q) { return PointSegmentDistance(a, b, q); });
}
