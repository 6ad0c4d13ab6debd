#include "camlib/PencilContours.h"

#include <algorithm>
#include <cmath>

#include "camlib/DropCutterTarget.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "ChordReach.h"
#include "PushOutSpan.h"

namespace {

// Contours of this many points or fewer are never closed: a handful of bend
// points whose ends touch is a short mark, not a loop.
constexpr std::size_t kMinPointsToClose = 5;
// Ends this close already coincide.
constexpr double kCoincident = 1e-5;
constexpr double kProbeRadiusFactor = 0.25;
constexpr double kOutlineFailShare = 0.75;
// Halvings of one segment while lifting it; bounds the points one segment gains.
constexpr int kMaxLiftDepth = 10;
// Splits of one move while bounding the whole cutter's reach along it.
constexpr int kMaxBoundDepth = 12;
// A move whose middle clears the surface is looked at this many (lift)
// tolerances apart along its length.
constexpr double kScanTolerances = 4.0;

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

// The points strictly between a and b that keep the straight move from a to b
// on or above the cutter's surface: where the surface bulges above the chord
// (a valley climbing over a convex rim, say), its dropped midpoint joins the
// path and both halves are looked at again.
void LiftSpan(const Point& a, const Point& b, const bv::cl_cutter& cutter, const cam::DropCutterTarget& target,
              double bottomZ, double tolerance, int depth, std::vector<Point>& out)
{
    if (depth <= 0)
        return;
    const Point m = (a + b) * 0.5;
    const Probe p = DropAt(m, bottomZ, cutter, target);
    if (!p.found)
        return;
    Point run = b - a;
    run.z = 0.0;
    if (!(p.z > m.z + tolerance)) {
        // A middle that clears the surface proves little where the valley's
        // floor bends along a long move, or steps up onto a ledge near one
        // end: the move is looked at every few tolerances, and where it dips
        // under the surface anywhere it is looked at again as two halves.
        const double length = run.Length();
        const int n = static_cast<int>(std::ceil(length / (kScanTolerances * tolerance)));
        bool dips = false;
        for (int k = 1; k < n && !dips; ++k) {
            const Point q = a + (b - a) * (static_cast<double>(k) / n);
            const Probe r = DropAt(q, bottomZ, cutter, target);
            dips = r.found && r.z > q.z + tolerance;
        }
        if (!dips)
            return;
        const Point kept(m.x, m.y, std::max(m.z, p.z));
        LiftSpan(a, kept, cutter, target, bottomZ, tolerance, depth - 1, out);
        out.push_back(kept);
        LiftSpan(kept, b, cutter, target, bottomZ, tolerance, depth - 1, out);
        return;
    }
    // A rise steeper than the move is long is no bulge but a wall the chord
    // grazes sideways at a corner: the drop there lands on the wall's top,
    // and climbing it would leave the valley. The chord's middle moves out
    // of the wall instead, at its own height; only a chord that crosses a
    // slope with no way out beside it climbs onto the surface, and so does
    // each part of a moved chord that still has none.
    if (p.z - m.z > run.Length()) {
        const auto above = [&](const Point& q, double height) {
            return DropAt(q, bottomZ, cutter, target).z > height;
        };
        const auto climb = [&](const Point& from, const Point& to, std::vector<Point>& points) {
            LiftSpan(from, to, cutter, target, bottomZ, tolerance, depth - 1, points);
        };
        if (PushOutSpan(above, a, b, 2.0 * tolerance, out, climb))
            return;
    }
    const Point lifted(m.x, m.y, p.z);
    LiftSpan(a, lifted, cutter, target, bottomZ, tolerance, depth - 1, out);
    out.push_back(lifted);
    LiftSpan(lifted, b, cutter, target, bottomZ, tolerance, depth - 1, out);
}

// The points strictly between a and b that keep the whole cutter within the
// bound's tolerance of the surface along the straight move from a to b: where
// it reaches further in, the cutter dropped there (never lowered below the
// move) joins the path and both parts are looked at again.
void BoundSpan(const Point& a, const Point& b, const bv::cl_cutter& cutter, const cam::DropCutterTarget& target,
               double bottomZ, const ChordReach& reach, int depth, std::vector<Point>& out)
{
    if (depth <= 0)
        return;
    const double part = reach.WhereToSplit(a, b);
    if (part < 0.0)
        return;
    const Point q = a + (b - a) * part;
    const Point kept(q.x, q.y, std::max(q.z, DropAt(q, bottomZ, cutter, target).z));
    BoundSpan(a, kept, cutter, target, bottomZ, reach, depth - 1, out);
    out.push_back(kept);
    BoundSpan(kept, b, cutter, target, bottomZ, reach, depth - 1, out);
}

} // namespace

void LiftOntoSurface(CPolyline& points, const bv::cl_cutter& cutter, const cam::DropCutterTarget& target,
                     double bottomZ, double tolerance)
{
    if (points.Size() < 2)
        return;
    std::vector<Point> lifted;
    lifted.reserve(points.points.size());
    lifted.push_back(points.At(0));
    for (int i = 0; i + 1 < points.Size(); ++i) {
        LiftSpan(points.At(i), points.At(i + 1), cutter, target, bottomZ, tolerance, kMaxLiftDepth, lifted);
        lifted.push_back(points.At(i + 1));
    }
    // Heights straight down, and moves pushed out of a wall, do not bound
    // the whole cutter's reach sideways into a steep face between points:
    // that is bounded along every move, held to the lift tolerance too.
    const ChordReach reach(target, cutter, tolerance, bottomZ);
    std::vector<Point> bounded{lifted.front()};
    bounded.reserve(lifted.size());
    for (std::size_t i = 0; i + 1 < lifted.size(); ++i) {
        BoundSpan(lifted[i], lifted[i + 1], cutter, target, bottomZ, reach, kMaxBoundDepth, bounded);
        bounded.push_back(lifted[i + 1]);
    }
    CPolyline result;
    for (const Point& p : bounded)
        result.Add(p);
    points = std::move(result);
}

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
    // The bend points lie on the cutter's surface, the moves between them need
    // not: a valley climbing a convex rim bulges above its chords.
    LiftOntoSurface(points, cutter, target, limits.bottomZ, 0.5 * limits.tolerance);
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
