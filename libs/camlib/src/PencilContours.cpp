#include "camlib/PencilContours.h"

#include "camlib/DropCutterTarget.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"

namespace {

// Contours of this many points or fewer are never closed: a handful of bend
// points whose ends touch is a short mark, not a loop.
constexpr std::size_t kMinPointsToClose = 5;
// Ends this close already coincide.
constexpr double kCoincident = 1e-5;
constexpr double kProbeRadiusFactor = 0.25;
constexpr double kOutlineFailShare = 0.75;

// The tip height of a drop from bottomZ; a drop that finds nothing stays there.
struct Probe {
    double z;
    bool found;
};

Probe DropAt(const Point& at, double bottomZ, const bv::cl_cutter& cutter, const cam::DropCutterTarget& target)
{
    ProjectedPoint p(Point(at.x, at.y, bottomZ));
    const bool found = target.DropCutter(p, cutter, 0);
    return {found ? static_cast<double>(p.p.z) : bottomZ, found};
}

} // namespace

std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& contour, const bv::cl_cutter& cutter,
                                                 const cam::DropCutterTarget& target,
                                                 const PencilContourLimits& limits)
{
    auto record = std::make_shared<processed_points>();
    CPolyline& points = record->points;
    for (const ProjectedPoint& p : contour)
        points.Add(Point(p.p));

    if (points.points.size() > kMinPointsToClose) {
        const double ends = points.First().Distance(points.Last());
        if (ends < limits.gap && ends > kCoincident) {
            points.Add(points.First());
            record->closed = true;
        }
    }
    points.Simplify(limits.tolerance * GetSimplifyToleranceFactor());
    if (points.Length() < limits.maxRadius * GetMinPathLengthFactor())
        return nullptr;

    const double side = kProbeRadiusFactor * cutter.GetRadius();
    int tested = 0, failed = 0, right = 0, left = 0;
    for (int i = 0; i + 1 < points.Size(); ++i) {
        const Point& a = points.At(i);
        Point d = points.At(i + 1) - a;
        d.z = 0.0;
        Point h = d.Cross(Point(0.0, 0.0, 1.0));
        // A vertical step has no sides to probe.
        if (!h.Normalize())
            continue;
        h = h * side;
        ++tested;
        const Probe r = DropAt(a + h, limits.bottomZ, cutter, target);
        const Probe l = DropAt(a - h, limits.bottomZ, cutter, target);
        if (!r.found || !l.found)
            ++failed;
        if (r.z > l.z)
            ++right;
        else if (r.z < l.z)
            ++left;
    }
    if (left > right)
        points.Reverse();
    record->outline = failed > tested * kOutlineFailShare;
    return record;
}

bool PencilBendFilter::operator()(const ProjectedPoint& p) const
{
    const Point at(p.p);
    if (setupRegion != nullptr && !setupRegion->IsInside(at))
        return true;
    if (at.z > topZ)
        return true;
    return ownRegion != nullptr && ownRegion->HasBoundary() && !ownRegion->IsInside(at + origin);
}
