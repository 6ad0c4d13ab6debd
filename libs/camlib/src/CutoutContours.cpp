#include "camlib/CutoutContours.h"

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

}  // namespace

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
