/*
 * Measures, searches and edits a path of plane points held in a single list, points. Many methods
 * hand that list to the templates of PolylineShared.h along with the plane's own distance and
 * interpolation steps. Length, the distance queries and Simplify take the path as open, while
 * Area, Orientation and WindingNumber join the last point to the first without needing a repeated
 * point. Nothing derived is stored, so every query works from the list as it stands and an edit
 * needs no refresh.
 */
#include "bv/Polyline2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "PolylineShared.h"

using namespace bv::polyline_detail;

// Drops z, so points that differ only in height become repeated points here.
CPolyline2d::CPolyline2d(const CPolyline& other)
{
    points.reserve(other.points.size());
    for (const Point& p : other.points)
        points.emplace_back(p.x, p.y);
}

void CPolyline2d::Reserve(int n) { ReservePoints(points, n); }

CPolyline2d& CPolyline2d::AddZeros(int n)
{
    if (n > 0)
        points.resize(points.size() + static_cast<std::size_t>(n), Point2d());
    return *this;
}

// Appending a path to itself doubles it, since InsertRange copies the list first in that case.
void CPolyline2d::Append(const CPolyline2d& other) { InsertRange(points, points.size(), other.points); }

void CPolyline2d::RemoveLast()
{
    if (!points.empty())
        points.pop_back();
}

double CPolyline2d::Length() const
{
    return PathLength(points, [](const Point2d& a, const Point2d& b) { return a.Distance(b); });
}

// Shoelace sum over the closed ring, its sign dropped. The square (0,0), (1,0), (1,1), (0,1) sums
// to -2 and gives 1. Lobes of a self-crossing ring that turn opposite ways cancel.
double CPolyline2d::Area() const
{
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& prev = points[i == 0 ? n - 1 : i - 1];
        sum += (prev.x + points[i].x) * (prev.y - points[i].y);
    }
    return std::fabs(sum / 2.0);
}

int PolylineOrientation2d(const CPolyline2d& polyline) { return ShoelaceOrientation(polyline.points); }

int CPolyline2d::Orientation() const { return PolylineOrientation2d(*this); }

// A path without area has orientation 0: it is still reversed, and the result is false.
bool CPolyline2d::MakeCCW() { return MakeOrientation(*this, 1); }

bool CPolyline2d::MakeCW() { return MakeOrientation(*this, -1); }

int CPolyline2d::WindingNumber(const Point2d& p) const { return WindingNumberOf(points, p); }

int CPolyline2d::LowestPointIndex() const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    int best = 0;
    for (int i = 1; i < Size(); ++i) {
        const Point2d& p = At(i);
        const Point2d& q = At(best);
        // Ties in y go to the larger x: (0,0), (4,0), (2,3) gives index 1. Of identical points the
        // first stays.
        if (p.y < q.y || (p.y == q.y && p.x > q.x))
            best = i;
    }
    return best;
}

BoundingBox CPolyline2d::GetBoundingBox() const
{
    BoundingBox box;
    for (const Point2d& p : points)
        box.Extend(Point(p.x, p.y, 0.0));
    return box;
}

BoundingBox2d CPolyline2d::GetBox2d() const
{
    BoundingBox2d box;
    for (const Point2d& p : points)
        box.Extend(p);
    return box;
}

// Only segments are measured, so fewer than two points give a default Point2d.
Point2d CPolyline2d::ClosestPoint(const Point2d& p) const
{
    Point2d best;
    double bestD = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        Point2d foot;
        const double d = PointSegmentDistanceSquared2d(points[i - 1], points[i], p, foot);
        // The first segment is taken unconditionally, as bestD has no meaningful value yet; on
        // equal distances the earlier segment stays.
        if (i == 1 || d < bestD) {
            bestD = d;
            best = foot;
        }
    }
    return best;
}

int CPolyline2d::ClosestPointIndex(const Point2d& p) const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    return ClosestIndex(points, [&p](const Point2d& q) { return p.DistanceSquared(q); });
}

int CPolyline2d::ClosestPointIndex(const Point& p) const { return ClosestPointIndex(Point2d(p.x, p.y)); }

// Segment i ends at point i, and n names the closing segment. The result is 0 when no segment is
// strictly nearer than the first point. For (0,0), (10,0), (10,10) and p = (12,5) the distance
// falls from 13 to about 5.39 to 2, giving 2.
int CPolyline2d::ClosestSegmentIndex(const Point2d& p, bool closed) const
{
    const int n = Size();
    if (n == 0)
        return 0;
    int best = 0;
    double bestD = p.Distance(points[0]);
    const int last = closed ? n : n - 1;
    for (int i = 1; i <= last; ++i) {
        const Point2d& a = At(i - 1);
        const Point2d& b = At(i == n ? 0 : i);
        const double d = a.ClosestPointOnSegment(b, p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

bool CPolyline2d::IsNear(const Point2d& p, double d) const
{
    const double d2 = d * d;
    // This pass alone answers for a single-point path. It includes distance d exactly, whereas the
    // segment test below excludes it.
    for (const Point2d& q : points)
        if (p.DistanceSquared(q) <= d2)
            return true;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (PointSegmentDistanceSquared2d(points[i - 1], points[i], p) < d2)
            return true;
    return false;
}

double CPolyline2d::Distance(const Point2d& p) const
{
    if (points.size() < 2)
        return -1.0;
    double best = PointSegmentDistanceSquared2d(points[0], points[1], p);
    for (std::size_t i = 2; i < points.size(); ++i)
        best = std::min(best, PointSegmentDistanceSquared2d(points[i - 1], points[i], p));
    return std::sqrt(best);
}

// One-sided: the vertices of this path against the segments of the other. (0,0), (1,0) against
// (0,0), (10,0) gives 0, the reverse gives 9. Another path of one point gives -1, as Distance
// does.
double CPolyline2d::MaxDistance(const CPolyline2d& other) const
{
    if (points.empty() || other.points.empty())
        return -1.0;
    double worst = -1.0;
    for (const Point2d& p : points)
        worst = std::max(worst, other.Distance(p));
    return worst;
}

double CPolyline2d::ClosestPointParam(const Point2d& p, Point2d& closest, double& distance) const
{
    const auto same = [](const Point2d& q) { return q; };
    return ClosestPointParamOf(points, p, closest, distance, same, same);
}

// Length is passed as a callback, so it is summed only for a fraction strictly between 0 and 1.
Point2d CPolyline2d::PointAtFraction(double f) const
{
    return PointAtFractionOf(
        points, f, [this] { return Length(); },
        [this](double target, Point2d& at) {
            return WalkToLength(
                points, target, at, [](const Point2d& a, const Point2d& b) { return a.Distance(b); },
                [](const Point2d& a, const Point2d& b, double t) { return a + (b - a) * t; });
        });
}

// Returns the index of the point at fraction f, reusing a segment end closer than snap. On (0,0),
// (10,0) with snap 1, f = 0.3 inserts (3,0) and returns 1, while f = 0.05 lands 0.5 from the start
// and returns 0.
int CPolyline2d::InsertPointAtFraction(double f, double snap)
{
    if (points.size() < 2 || f < 0.0 || f > 1.0)
        return -1;
    const double target = f * Length();
    double walked = 0.0;
    for (int j = 1; j < Size(); ++j) {
        const Point2d a = At(j - 1);
        const Point2d b = At(j);
        const double e = a.Distance(b);
        if (target <= walked + e) {
            // A zero-length segment gives its start point, never 0 / 0.
            const double t = e > 0.0 ? std::clamp((target - walked) / e, 0.0, 1.0) : 0.0;
            const Point2d g = a + (b - a) * t;
            if (g.Distance(a) < snap)
                return j - 1;
            if (g.Distance(b) < snap)
                return j;
            points.insert(points.begin() + j, g);
            return j;
        }
        walked += e;
    }
    // An f that is NaN passes the range check but never satisfies the comparison in the loop, so
    // it ends here with the list unchanged.
    return -1;
}

void CPolyline2d::Reverse() { std::reverse(points.begin(), points.end()); }

void CPolyline2d::Translate(const Point2d& d)
{
    for (Point2d& p : points)
        p += d;
}

void CPolyline2d::Translate(double dx, double dy) { Translate(Point2d(dx, dy)); }

void CPolyline2d::RotateAbout(double degrees, double cx, double cy) { RotatePointsAbout(points, degrees, cx, cy); }

// Keeps the first i points, so 0 empties a non-empty path.
void CPolyline2d::Trim(int i) { TrimPoints(points, i, "CPolyline2d::Trim(), index >= size"); }

// A repeated closing point is not merged: A B C A started at 1 becomes B C A A.
void CPolyline2d::SetStart(int i) { RotateStart(points, i); }

void CPolyline2d::Close() { ClosePoints(points); }

int CPolyline2d::Simplify(double tolerance)
{
    int removedCount = 0;
    const std::size_t n = points.size();
    if (n > 2) {
        std::vector<char> removed;
        MarkSimplifyRemovals(n, tolerance, removed, ChordDistance(points), NeverCancelled);
        removedCount = CompactPoints(points, removed);
    }
    // The splitting never removes the two ends, so a path that shrank to within the tolerance, or
    // a tiny ring, is reduced to one point here. Two-point input gets this test too.
    if (points.size() == 2 && points[0].Distance(points[1]) < tolerance) {
        points.pop_back();
        ++removedCount;
    }
    return removedCount;
}

// Each segment is cut into equal parts: length 10 with step 4 gives three parts of about 3.33.
bool CPolyline2d::Subdivide(double step, bool closed) { return SubdividePoints(points, step, closed); }

// A factor of 0 aims a point at the chord of its neighbours, 1 leaves it in place. The end points
// stay fixed, and the result is true even if nothing moved.
bool CPolyline2d::Smooth(double moveLimit, double restoreLimit, double factor, int passes)
{
    SmoothPoints(
        points, moveLimit, restoreLimit, factor, passes, [](const Point2d& p) { return p; },
        [](const Point2d& mid, const Point2d&) { return mid; },
        [](const Point2d& a, const Point2d& b) { return a.Distance(b); });
    return true;
}

// The foot must fall within the segment, so ends are not rounded: with a = (0,0), b = (10,0), d =
// 1, (5,0.5) is near but (10.1,0) is not, its t being 1.01.
bool IsNearSegment(const Point2d& a, const Point2d& b, const Point2d& p, double d)
{
    // Coinciding ends would make the division for t 0 / 0.
    if (a == b)
        return false;
    const Point2d ab = b - a;
    const double t = (p - a).Dot(ab) / ab.LengthSquared();
    const Point2d foot = a + ab * t;
    return t >= 0.0 && t <= 1.0 && foot.Distance(p) < d;
}
