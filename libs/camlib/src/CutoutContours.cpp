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
bool Probe(const cam::DropCutterTarget& geometry, const bv::cl_cutter& cutter, const Point& at, double zMin, double& z)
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
    double slack;      // how far the cutter may stand off the wall it follows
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

    // Moves p, which is clear, along `in` as far as it stays clear, but no
    // further than `limit`; false, with p unmoved, when nothing lies within
    // that reach.
    bool Approach(Point& p, const Point& in, double limit) const
    {
        if (Clear(p + in * limit))
            return false;
        double lo = 0.0, hi = limit;
        while (hi - lo > precision) {
            const double mid = 0.5 * (lo + hi);
            (Clear(p + in * mid) ? lo : hi) = mid;
        }
        p = p + in * lo;
        return true;
    }

    // Appends the points needed between a and b (b itself excluded). A new
    // point moves at most half the segment's length, so each split leaves
    // both halves shorter than the segment, and a segment within the
    // tolerance needs no more. The chord between two traced points cuts into
    // the model where the cutter's reach bends away from the part (around a
    // convex corner) and stands off the wall where it bends towards it (in a
    // hole, at a slot's end, into an inner corner): the midpoint goes out
    // until clear, or in until it meets the model. Where even the outward
    // move leaves the cutter in the model, the model lies across the
    // segment: splitting it again would only double the probing at each
    // level, and clear nothing.
    void Refine(const Point& a, const Point& b, std::vector<Point>& out) const
    {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= rise || progress.IsCancelled())
            return;
        Point m = (a + b) * 0.5;
        const Point left = LeftOf(b - a);
        const double limit = std::min(maxShift, 0.5 * length);
        if (Clear(m)) {
            if (!Clear(m - left * slack)) {
                // Along a segment longer than the net spacing the reach may
                // still change: past a corner at one end the chord comes
                // nearer the wall than at either end. The midpoint stays
                // only when the halves needed points.
                if (length > maxShift)
                    LookCloser(a, m, b, out);
                return;
            }
            if (!Approach(m, left * -1.0, limit))
                return;
        } else if (!Push(m, left, limit)) {
            return;
        }
        Refine(a, m, out);
        out.push_back(m);
        Refine(m, b, out);
    }

    void LookCloser(const Point& a, const Point& m, const Point& b, std::vector<Point>& out) const
    {
        std::vector<Point> before, after;
        Refine(a, m, before);
        Refine(m, b, after);
        if (before.empty() && after.empty())
            return;
        out.insert(out.end(), before.begin(), before.end());
        out.push_back(m);
        out.insert(out.end(), after.begin(), after.end());
    }
};

// The heights along an edge contour where the cutter rests on what it meets
// there, supports included, and never below zMin. The contour keeps the
// cutter clear of the part's walls only to within the tolerance, and a cutter
// grazing a wall it follows would rest on the wall's top: where the part
// alone holds the cutter more than the tolerance up, the height is the one at
// which it reaches into the model by at most half the tolerance (the shrunk
// cutter's). Supports are met with the whole cutter.
struct HeightProfile {
    const bv::cl_geometry& geometry;
    const bv::cl_cutter& cutter;
    const bv::cl_cutter shrunk;
    double zMin;
    double tolerance;
    double slack;      // how far the chord may stray from the heights between samples
    double precision;  // the shortest segment split
    double maxStep;    // segments longer than this are looked into even where their midpoint lies on the chord
    bv::progress& progress;

    static constexpr int kMaxDepth = 40;

    double Drop(const Point& p, const bv::cl_cutter& c, int flag) const
    {
        ProjectedPoint probe(Point(p.x, p.y, zMin));
        geometry.DropCutter(probe, c, flag);
        return std::max(static_cast<double>(probe.p.z), zMin);
    }

    double At(const Point& p) const
    {
        const double all = Drop(p, cutter, 0);
        if (all <= zMin + tolerance || Drop(p, cutter, 1) < all)
            return all;
        return Drop(p, shrunk, 0);
    }

    // Appends the points needed between a and b (b itself excluded). A climb
    // onto a support is steep or sheer where the cutter first meets its side:
    // halving down to `precision` brings the sample before it and the one on
    // it that close together, so the move between them reaches into the
    // support by little more than the heights allow.
    void Refine(const Point& a, const Point& b, std::vector<Point>& out, int depth) const
    {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= precision || depth >= kMaxDepth || progress.IsCancelled())
            return;
        Point m = (a + b) * 0.5;
        m.z = At(m);
        if (std::fabs(m.z - 0.5 * (a.z + b.z)) > slack) {
            Refine(a, m, out, depth + 1);
            out.push_back(m);
            Refine(m, b, out, depth + 1);
            return;
        }
        if (length <= maxStep)
            return;
        // A long segment may pass over a support narrower than itself: the
        // midpoint stays only when the halves needed points.
        std::vector<Point> before, after;
        Refine(a, m, before, depth + 1);
        Refine(m, b, after, depth + 1);
        if (before.empty() && after.empty())
            return;
        out.insert(out.end(), before.begin(), before.end());
        out.push_back(m);
        out.insert(out.end(), after.begin(), after.end());
    }
};

}  // namespace

bool FollowHeights(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                   double tolerance, double maxStep, bv::progress& progress)
{
    const HeightProfile profile{geometry,        cutter,          bv::ShrunkCutter(cutter, tolerance * 0.5),
                                zMin,            tolerance,       tolerance * 0.25,
                                tolerance * 0.1, maxStep,         progress};
    std::vector<Point>& p = contour.points;
    if (p.empty())
        return !progress.IsCancelled();
    for (Point& q : p)
        q.z = profile.At(q);
    std::vector<Point> refined;
    refined.reserve(p.size());
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        refined.push_back(p[k]);
        profile.Refine(p[k], p[k + 1], refined, 0);
        if (progress.IsCancelled())
            return false;
    }
    refined.push_back(p.back());
    p = std::move(refined);
    return true;
}

bool KeepCutterClear(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                     double tolerance, double maxShift, bv::progress& progress)
{
    const int n = contour.Size();
    if (n < 2)
        return !progress.IsCancelled();
    const Clearance clearance{geometry, cutter, zMin, tolerance, tolerance * 0.1, tolerance * 0.5, maxShift, progress};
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

namespace cutout {

std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& chain, const bv::cl_cutter& cutter,
                                                 const cam::DropCutterTarget& geometry, double zMin, double tolerance,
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

}  // namespace cutout
