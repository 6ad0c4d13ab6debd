#include "SvgViewportClip.h"

#include <clipper.hpp>

#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Clipper's integers, 2^22 to the inch: a step of 6 nm, far below the
// chords' own stray, and the reader's farthest point (1e12 inches) within
// the library's range. A power of two, so a point on the grid comes back as
// it went.
constexpr double kUnitsPerInch = 4194304.0;
constexpr double kReachInches = 1e12;

bool WithinReach(const Point& p) { return std::fabs(p.x) <= kReachInches && std::fabs(p.y) <= kReachInches; }

// Each point carries its number in Z (from 1 up, or from -1 down), which
// the library keeps on the points it takes over: those come back exactly as
// they were given, and only where an edge is cut does a point fall on the grid.
ClipperLib::IntPoint OnGrid(const Point& p, ClipperLib::cInt number)
{
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * kUnitsPerInch)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * kUnitsPerInch)), number};
}

template <class Points>
ClipperLib::Path ToPath(const Points& points, ClipperLib::cInt sign)
{
    ClipperLib::Path path;
    path.reserve(std::size(points));
    ClipperLib::cInt number = 0;
    for (const Point& p : points)
        path.push_back(OnGrid(p, sign * ++number));
    return path;
}

// The point numbered `number` in `points` (from 1) where `q` is it on the grid.
const Point* Given(const ClipperLib::IntPoint& q, ClipperLib::cInt number, const std::vector<Point>& points)
{
    if (number <= 0 || static_cast<std::size_t>(number) > points.size())
        return nullptr;
    const Point& p = points[static_cast<std::size_t>(number - 1)];
    return OnGrid(p, 0) == q ? &p : nullptr;
}

// `positive` and `negative` are the points numbered up and down.
CPolyline ToPolyline(const ClipperLib::Path& path, bool close, const std::vector<Point>& positive,
                     const std::vector<Point>& negative)
{
    CPolyline out;
    out.Reserve(static_cast<int>(path.size()) + 1);
    for (const ClipperLib::IntPoint& q : path) {
        const Point* given = q.Z > 0 ? Given(q, q.Z, positive) : Given(q, -q.Z, negative);
        if (given)
            out.Add(*given);
        else
            out.Add(static_cast<double>(q.X) / kUnitsPerInch, static_cast<double>(q.Y) / kUnitsPerInch, 0.0);
    }
    if (close && !out.Empty())
        out.Add(out.First());
    return out;
}

}  // namespace

void SvgViewportClips::Add(const Point (&corners)[4], int parent)
{
    Viewport v;
    for (int i = 0; i < 4; ++i)
        v.corners[i] = corners[i];
    v.parent = parent > 0 && static_cast<std::size_t>(parent) <= viewports_.size() ? parent : 0;
    viewports_.push_back(std::move(v));
}

const SvgViewportClips::Viewport& SvgViewportClips::Region(int clip)
{
    // Each region needs its parent's, which comes before it: they are
    // worked out in order, never by following the chain back.
    for (; worked_ < static_cast<std::size_t>(clip); ++worked_) {
        Viewport& v = viewports_[worked_];
        const Viewport* const parent = v.parent > 0 ? &viewports_[static_cast<std::size_t>(v.parent - 1)] : nullptr;
        bool reachable = true;
        for (const Point& p : v.corners)
            reachable = reachable && WithinReach(p);
        if (!reachable) {
            // A rectangle reaching past any drawing (or no number) is
            // taken as no edge at all; its parents' still hold.
            v.everywhere = !parent || parent->everywhere;
            if (parent)
                v.region = parent->region;
            continue;
        }
        const ClipperLib::Path own = ToPath(v.corners, 1);
        if (!parent || parent->everywhere) {
            if (ClipperLib::Area(own) != 0.0)
                v.region.assign(std::begin(v.corners), std::end(v.corners));
            continue;
        }
        if (parent->region.empty())
            continue;
        ClipperLib::Clipper clipper;
        clipper.AddPath(own, ClipperLib::ptSubject, true);
        clipper.AddPath(ToPath(parent->region, -1), ClipperLib::ptClip, true);
        ClipperLib::Paths both;
        clipper.Execute(ClipperLib::ctIntersection, both, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Two convex polygons meet in one, or not at all.
        if (both.size() == 1)
            v.region = ToPolyline(both.front(), false, {std::begin(v.corners), std::end(v.corners)}, parent->region).points;
    }
    return viewports_[static_cast<std::size_t>(clip - 1)];
}

SvgViewportClips::Fit SvgViewportClips::Cut(int clip, const CPolyline& polyline, bool closed,
                                            std::vector<CPolyline>& pieces)
{
    if (clip <= 0 || static_cast<std::size_t>(clip) > viewports_.size())
        return Fit::Inside;
    const Viewport& v = Region(clip);
    if (v.everywhere)
        return Fit::Inside;
    if (v.region.empty())
        return Fit::Outside;
    const ClipperLib::Path region = ToPath(v.region, -1);
    const ClipperLib::Path path = ToPath(polyline.points, 1);
    // The region is convex: a polyline whose points all lie in it does too.
    bool inside = true;
    for (std::size_t i = 0; inside && i < path.size(); ++i)
        inside = ClipperLib::PointInPolygon(path[i], region) != 0;
    if (inside)
        return Fit::Inside;
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, closed);
    clipper.AddPath(region, ClipperLib::ptClip, true);
    ClipperLib::Paths kept;
    if (closed) {
        // The outline alone, as the odd rule reads it with the others.
        clipper.Execute(ClipperLib::ctIntersection, kept, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    } else {
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::OpenPathsFromPolyTree(tree, kept);
    }
    const std::size_t before = pieces.size();
    for (const ClipperLib::Path& piece : kept)
        if (piece.size() >= 2)
            pieces.push_back(ToPolyline(piece, closed, polyline.points, v.region));
    return pieces.size() > before ? Fit::Cut : Fit::Outside;
}

SvgViewportClips::Fit SvgViewportClips::CutClosed(int clip, const CPolyline& outline, std::vector<CPolyline>& pieces)
{
    return Cut(clip, outline, true, pieces);
}

SvgViewportClips::Fit SvgViewportClips::CutOpen(int clip, const CPolyline& line, std::vector<CPolyline>& pieces)
{
    return Cut(clip, line, false, pieces);
}
