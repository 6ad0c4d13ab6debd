#include "camlib/CutoutContours.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "camlib/PathProjection.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"

namespace {

constexpr int kMinPointsToClose = 5;
constexpr double kProbeRadiusFraction = 0.25;
constexpr double kEdgeMissFraction = 0.75;

// The tip height of the cutter over (x, y), or zMin when it touches nothing.
bool Probe(const bv::cl_geometry& geometry, const bv::cl_cutter& cutter, const Point& at, double zMin, double& z)
{
    ProjectedPoint probe(Point(at.x, at.y, zMin));
    const bool hit = geometry.DropCutter(probe, cutter, 1);
    z = hit ? static_cast<double>(probe.p.z) : zMin;
    return hit;
}

// Where the cutter at zMin rises above it by more than `rise`.
bool Reaches(const bv::cl_geometry& geometry, const bv::cl_cutter& cutter, const Point& at, double zMin, double rise)
{
    double z = zMin;
    return Probe(geometry, cutter, at, zMin, z) && z > zMin + rise;
}

// The left-hand unit normal of the direction in XY, or zero for none.
Point LeftOf(Point dir)
{
    dir.z = 0.0;
    if (!dir.Normalize())
        return Point(0.0, 0.0, 0.0);
    return Point(-dir.y, dir.x, 0.0);
}

struct Clearance {
    const bv::cl_geometry& geometry;
    const bv::cl_cutter& cutter;
    double zMin;
    double rise;       // a higher contact counts as reaching the model
    double precision;  // of the distance a point is moved
    double maxShift;
    bv::progress& progress;

    bool Clear(const Point& p) const { return !Reaches(geometry, cutter, p, zMin, rise); }

    // Moves p, which is not clear, along `out` just far enough to be clear,
    // but no further than `limit`; to `limit`, and false, when that is not
    // enough.
    bool Push(Point& p, const Point& out, double limit) const
    {
        if (out.x == 0.0 && out.y == 0.0)
            return false;
        double lo = 0.0, hi = limit;
        if (!Clear(p + out * hi)) {
            p = p + out * hi;
            return false;
        }
        while (hi - lo > precision) {
            const double mid = 0.5 * (lo + hi);
            (Clear(p + out * mid) ? hi : lo) = mid;
        }
        p = p + out * hi;
        return true;
    }

    // Appends the points needed between a and b (b itself excluded). A new
    // point moves at most half the segment's length, so each split leaves
    // both halves shorter than the segment, and a segment within the
    // tolerance needs no more. Where even that move leaves the cutter in the
    // model, the model lies across the segment: splitting it again would
    // only double the probing at each level, and clear nothing.
    void Refine(const Point& a, const Point& b, std::vector<Point>& out) const
    {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= rise || progress.IsCancelled())
            return;
        Point m = (a + b) * 0.5;
        if (Clear(m) || !Push(m, LeftOf(b - a), std::min(maxShift, 0.5 * length)))
            return;
        Refine(a, m, out);
        out.push_back(m);
        Refine(m, b, out);
    }
};

}  // namespace

bool KeepCutterClear(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                     double tolerance, double maxShift, bv::progress& progress)
{
    const int n = contour.Size();
    if (n < 2)
        return !progress.IsCancelled();
    const Clearance clearance{geometry, cutter, zMin, tolerance, tolerance * 0.1, maxShift, progress};
    const bool closed = contour.First() == contour.Last();
    std::vector<Point>& p = contour.points;
    // The points themselves first, each along the mean of its two normals.
    for (int k = 0; k < n; ++k) {
        const int before = k > 0 ? k - 1 : (closed ? n - 2 : 0);
        const int after = k < n - 1 ? k + 1 : (closed ? 1 : n - 1);
        if (progress.IsCancelled())
            return false;
        Point out = LeftOf(p[k] - p[before]) + LeftOf(p[after] - p[k]);
        if (out.Normalize() && !clearance.Clear(p[k]))
            clearance.Push(p[k], out, maxShift);
    }
    if (closed)
        p[n - 1] = p[0];
    std::vector<Point> refined;
    refined.reserve(p.size());
    for (int k = 0; k + 1 < n; ++k) {
        refined.push_back(p[k]);
        clearance.Refine(p[k], p[k + 1], refined);
    }
    if (progress.IsCancelled())
        return false;
    refined.push_back(p[n - 1]);
    p = std::move(refined);
    return true;
}

std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& chain, const bv::cl_cutter& cutter,
                                                 const bv::cl_geometry& geometry, double zMin, double tolerance,
                                                 double maxRadius, double gap)
{
    auto result = std::make_shared<processed_points>();
    CPolyline& points = result->points;
    CopyPointList(chain, points);
    if (points.Size() > kMinPointsToClose && points.First() != points.Last() &&
        points.First().Distance(points.Last()) < gap) {
        points.Add(points.First());
        result->closed = true;
    }
    points.Simplify(GetSimplifyToleranceFactor() * tolerance);
    if (points.Size() < 2 || points.Length() < maxRadius * GetMinPathLengthFactor())
        return nullptr;

    const int n = points.Size();
    // A closed contour's last point repeats its first, so its segments wrap
    // past it; an open one's end at its last point.
    const int segments = result->closed ? n : n - 1;
    const double reach = cutter.GetRadius() * kProbeRadiusFraction;
    int samples = 0, misses = 0, rightHigher = 0, leftHigher = 0;
    for (int k = 0; k < segments; ++k) {
        const int next = result->closed ? (k + 1) % (n - 1) : k + 1;
        Point dir = points.points[next] - points.points[k];
        dir.z = 0.0;
        if (!dir.Normalize())
            continue;
        const Point side = dir.Cross(Point(0.0, 0.0, 1.0)) * reach;
        ++samples;
        double right = 0.0, left = 0.0;
        const bool hitRight = Probe(geometry, cutter, points.points[k] + side, zMin, right);
        const bool hitLeft = Probe(geometry, cutter, points.points[k] - side, zMin, left);
        if (!hitRight || !hitLeft)
            ++misses;
        if (right > left)
            ++rightHigher;
        else if (left > right)
            ++leftHigher;
    }
    // The part, the higher side, goes to the right of travel: climb milling.
    if (leftHigher > rightHigher)
        points.Reverse();
    result->onEdge = misses > kEdgeMissFraction * samples;
    return result;
}
