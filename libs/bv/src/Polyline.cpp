#include "bv/Polyline.h"

#include <algorithm>
#include <cmath>

#include "PolylineShared.h"
#include "bv/Polyline2d.h"

using namespace bv::polyline_detail;

namespace {

constexpr double kPi = 3.141592653589793;

Point Flat(const Point& p) { return Point(p.x, p.y, 0.0); }

// The XY walk shared by PointAtFraction and InsertPointAtFraction: finds the first
// segment (i - 1, i) whose XY length exceeds what is left of the target and the point
// that far along it (z = 0). Zero-length segments are passed over, so the result is
// never a division by zero. Returns 0 when no segment qualifies.
int WalkToLengthXY(const std::vector<Point>& points, double target, Point& at)
{
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        const double len = a.DistanceXY(b);
        if (len > 0.0 && len > target - walked) {
            const double t = (target - walked) / len;
            at = Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0);
            return static_cast<int>(i);
        }
        walked += len;
    }
    return 0;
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

void CPolyline::Reserve(int n)
{
    if (n > 0)
        points.reserve(static_cast<std::size_t>(n));
}

void CPolyline::Append(const CPolyline& other) { InsertRange(points, points.size(), other.points); }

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
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += points[i - 1].Distance(points[i]);
    return sum;
}

double CPolyline::LengthXY() const
{
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += points[i - 1].DistanceXY(points[i]);
    return sum;
}

BoundingBox CPolyline::GetBoundingBox() const
{
    BoundingBox box;
    for (const Point& p : points)
        box.Extend(p);
    return box;
}

bool CPolyline::IsClosed() const { return points.size() >= 3 && points.back() == points.front(); }

int CPolyline::Orientation() const
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        sum += (a.x + b.x) * (b.y - a.y);
    }
    return sum > 0.0 ? 1 : (sum < 0.0 ? -1 : 0);
}

bool CPolyline::MakeCCW()
{
    if (Orientation() != 1)
        Reverse();
    return Orientation() == 1;
}

bool CPolyline::MakeCW()
{
    if (Orientation() != -1)
        Reverse();
    return Orientation() == -1;
}

// Upward edges count when the point lies strictly left of them, downward edges when it
// lies strictly right; a point exactly on an edge gets nothing from it.
int CPolyline::WindingNumber(const Point& p) const
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0;
    int wn = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0.0)
                ++wn;
        } else if (b.y <= p.y && side < 0.0) {
            --wn;
        }
    }
    return wn;
}

void CPolyline::Translate(const Point& d)
{
    for (Point& p : points)
        p += d;
}

void CPolyline::Translate(double dx, double dy) { Translate(Point(dx, dy, 0.0)); }

void CPolyline::Translate(double dx, double dy, double dz) { Translate(Point(dx, dy, dz)); }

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

void CPolyline::RotateAbout(double degrees, double cx, double cy)
{
    const double r = kPi * degrees / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    for (Point& p : points) {
        const double x = p.x - cx, y = p.y - cy;
        p.x = x * c - y * s + cx;
        p.y = x * s + y * c + cy;
    }
}

int CPolyline::ClosestPointIndex(const Point& p) const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    int best = 0;
    double bestD = p.DistanceSquared(points[0]);
    for (int i = 1; i < Size(); ++i) {
        const double d = p.DistanceSquared(points[static_cast<std::size_t>(i)]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

int CPolyline::ClosestPointIndexXY(const Point& p) const
{
    if (!BV_VERIFY(!points.empty(), "Size() > 0"))
        return 0;
    int best = 0;
    double bestD = p.DistanceXYSquared(points[0]);
    for (int i = 1; i < Size(); ++i) {
        const double d = p.DistanceXYSquared(points[static_cast<std::size_t>(i)]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

double CPolyline::Distance(const Point& p) const
{
    if (points.empty())
        return -1.0;
    double best = p.Distance(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, PointSegmentDistance(points[i - 1], points[i], p));
    return best;
}

double CPolyline::DistanceXY(const Point& p) const
{
    if (points.empty())
        return -1.0;
    double best = p.DistanceXY(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, PointSegmentDistanceXY(points[i - 1], points[i], p));
    return best;
}

double CPolyline::ClosestPointXY(const Point& p, Point& nearest, double& distance) const
{
    if (points.empty())
        return -1.0;
    if (points.size() == 1) {
        distance = p.DistanceXY(points[0]);
        nearest = points[0];
        return 1.0;
    }
    const Point2d q(p);
    double best = p.DistanceXY(points[0]);
    double position = 0.0;
    Point bestPoint = Flat(points[0]);
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point2d a(points[i - 1]);
        const Point2d b(points[i]);
        if (a.IsIdentical(b))
            continue;
        Point2d foot;
        const double d = a.ClosestPointOnSegment(b, q, &foot);
        if (d < best) {
            best = d;
            bestPoint = Point(foot.x, foot.y, 0.0);
            position = walked + a.Distance(foot);
        }
        walked += a.Distance(b);
    }
    distance = best;
    nearest = bestPoint;
    const double length = LengthXY();
    return length > 0.0 ? position / length : 0.0;
}

// The walk can miss every segment (all points on one XY position, or f just below 1
// when f * length rounds up to the length); the end point is then the honest answer.
Point CPolyline::PointAtFraction(double f) const
{
    if (points.empty())
        return Point();
    f = std::clamp(f, 0.0, 1.0);
    if (f == 0.0)
        return points.front();
    if (f == 1.0)
        return points.back();
    const double length = LengthXY();
    Point at;
    if (WalkToLengthXY(points, f * length, at) > 0)
        return at;
    return length > 0.0 ? points.back() : points.front();
}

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
    if (i == 0)
        return -1;
    points.insert(points.begin() + i, at);
    return i;
}

bool CPolyline::Smooth(double moveLimit, double restoreLimit, double factor, int passes)
{
    SmoothPoints(
        points, moveLimit, restoreLimit, factor, passes, Flat,
        [](const Point& mid, const Point& p) { return Point(mid.x, mid.y, p.z); },
        [](const Point& a, const Point& b) { return a.DistanceXY(b); });
    return true;
}

bool CPolyline::Subdivide(double step, bool closing) { return SubdividePoints(points, step, closing); }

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
    points.swap(out);
}

double CPolyline::MaxDistanceXY(const CPolyline& other) const { return MaxDistanceXY(other, 0.0); }

double CPolyline::MaxDistanceXY(const CPolyline& other, double limit) const
{
    return MaxVertexDistance(*this, other, limit, [](const CPolyline& to, const Point& p) { return to.DistanceXY(p); });
}

double CPolyline::MaxDistance(const CPolyline& other, double limit) const
{
    return MaxVertexDistance(*this, other, limit, [](const CPolyline& to, const Point& p) { return to.Distance(p); });
}
