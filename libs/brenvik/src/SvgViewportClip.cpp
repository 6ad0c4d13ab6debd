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

bool WithinReach(const Point& p)
{
    return std::fabs(p.x) <= kReachInches && std::fabs(p.y) <= kReachInches;
}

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

// The parts of `polyline` within the convex quadrilateral `corners`.
SvgViewportClips::Fit CutByQuad(const Point (&corners)[4], const CPolyline& polyline, bool closed,
                                std::vector<CPolyline>& pieces)
{
    const ClipperLib::Path quad = ToPath(corners, -1);
    const ClipperLib::Path path = ToPath(polyline.points, 1);
    // A polyline whose points all lie in the quadrilateral does too.
    bool inside = true;
    for (std::size_t i = 0; inside && i < path.size(); ++i)
        inside = ClipperLib::PointInPolygon(path[i], quad) != 0;
    if (inside)
        return SvgViewportClips::Fit::Inside;
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, closed);
    clipper.AddPath(quad, ClipperLib::ptClip, true);
    ClipperLib::Paths kept;
    if (closed) {
        // The outline alone, as the odd rule reads it with the others.
        clipper.Execute(ClipperLib::ctIntersection, kept, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    } else {
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::OpenPathsFromPolyTree(tree, kept);
    }
    const std::vector<Point> given(std::begin(corners), std::end(corners));
    const std::size_t before = pieces.size();
    for (const ClipperLib::Path& piece : kept)
        if (piece.size() >= 2)
            pieces.push_back(ToPolyline(piece, closed, polyline.points, given));
    return pieces.size() > before ? SvgViewportClips::Fit::Cut : SvgViewportClips::Fit::Outside;
}

}  // namespace

void SvgViewportClips::Add(const Point (&corners)[4], int parent)
{
    Viewport v;
    for (int i = 0; i < 4; ++i) {
        v.corners[i] = corners[i];
        v.edged = v.edged && WithinReach(corners[i]);
    }
    // Only an earlier viewport can hold it, so that a chain of parents ends.
    v.parent = parent > 0 && static_cast<std::size_t>(parent) <= viewports_.size() ? parent : 0;
    v.flat = v.edged && ClipperLib::Area(ToPath(v.corners, 1)) == 0.0;
    viewports_.push_back(v);
}

SvgViewportClips::Fit SvgViewportClips::Cut(int clip, const CPolyline& polyline, bool closed,
                                            std::vector<CPolyline>& pieces) const
{
    // Cut by each viewport from the innermost out (one rectangle at a time,
    // so that nothing is kept per viewport but its rectangle); `cut` holds
    // the pieces once any has been cut off.
    std::vector<CPolyline> cut, next;
    bool touched = false;
    for (int k = clip; k > 0 && static_cast<std::size_t>(k) <= viewports_.size();
         k = viewports_[static_cast<std::size_t>(k - 1)].parent) {
        const Viewport& v = viewports_[static_cast<std::size_t>(k - 1)];
        if (v.flat)
            return Fit::Outside;
        if (!v.edged)
            continue;
        if (!touched) {
            const Fit fit = CutByQuad(v.corners, polyline, closed, cut);
            if (fit == Fit::Outside)
                return Fit::Outside;
            touched = fit == Fit::Cut;
            continue;
        }
        next.clear();
        for (CPolyline& piece : cut)
            if (CutByQuad(v.corners, piece, closed, next) == Fit::Inside)
                next.push_back(std::move(piece));
        cut.swap(next);
        if (cut.empty())
            return Fit::Outside;
    }
    if (!touched)
        return Fit::Inside;
    for (CPolyline& piece : cut)
        pieces.push_back(std::move(piece));
    return Fit::Cut;
}

SvgViewportClips::Fit SvgViewportClips::CutClosed(int clip, const CPolyline& outline,
                                                  std::vector<CPolyline>& pieces) const
{
    return Cut(clip, outline, true, pieces);
}

SvgViewportClips::Fit SvgViewportClips::CutOpen(int clip, const CPolyline& line, std::vector<CPolyline>& pieces) const
{
    return Cut(clip, line, false, pieces);
}
