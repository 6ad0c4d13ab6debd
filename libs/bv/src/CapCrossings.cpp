#include "CapCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bv/Exception.h"
#include "bv/clipper_poly2.h"
#include "clipper_poly2_convert.h"
#include "EdgeBoxTree.h"
#include "ExactPredicates.h"

namespace bv::extrusion_detail {

namespace {

constexpr std::size_t kPairsPerPoll = std::size_t(1) << 18;

bool EdgesCross(const CapEdge& e, const CapEdge& f)
{
    const double d1 = Orient2dSign(e.ax, e.ay, e.bx, e.by, f.ax, f.ay);
    const double d2 = Orient2dSign(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
    if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)))
        return false;
    const double d3 = Orient2dSign(f.ax, f.ay, f.bx, f.by, e.ax, e.ay);
    const double d4 = Orient2dSign(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
    return (d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0);
}

struct UnitCut {
    std::int32_t id;
    int axis;
    ClipperLib::cInt at;
};

// A point a cut makes on an edge lies off the grid: rounded there it bends
// the edge, and where another edge crosses that one a few degrees apart the
// crossing moves along both by the bend over the angle's sine (near the
// middle of a star of a hundred points, several units, corners of its small
// triangles off the drawing's). The crossings are found on a grid this many
// bits finer, where the bend is a thousandth of a unit, and only then taken
// to the part's grid, each by half a unit at most, as the drawing's own
// crossings are; a second union resolves what that rounding brings together.
constexpr int kFinerBits = 10;
// Points within this many bits of units keep the finer grid exact in a double.
constexpr int kMostUnitBits = 52;

ClipperLib::cInt FinerUnits(double mm, int finer)
{
    const ClipperLib::cInt unit = clipper_poly2_detail::NearestUnits(mm);
    if (finer == 0)
        return unit;
    const double rest = mm * 1000.0 - static_cast<double>(unit);
    return unit * (ClipperLib::cInt(1) << finer) + static_cast<ClipperLib::cInt>(std::llround(std::ldexp(rest, finer)));
}

ClipperLib::cInt NearestOfUnit(ClipperLib::cInt fine, int finer)
{
    return (fine + (ClipperLib::cInt(1) << (finer - 1))) >> finer;
}

ClipperLib::Paths OddRuleRings(const ClipperLib::Paths& paths)
{
    ClipperLib::Paths rings;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, rings, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const ClipperLib::clipperException& e) {
        throw bv::Exception(std::string("The part's outlines could not be uncrossed: ") + e.what());
    }
    return rings;
}

}  // namespace

std::size_t CountCrossings(const std::vector<CapEdge>& edges, std::size_t enough, const std::function<void()>& poll,
                           std::vector<std::pair<double, double>>* where)
{
    const EdgeBoxTree tree(
        edges.size(),
        [&edges](std::size_t i) {
            const CapEdge& e = edges[i];
            return EdgeBox{std::min(e.ax, e.bx), std::min(e.ay, e.by), std::max(e.ax, e.bx), std::max(e.ay, e.by)};
        },
        poll);
    std::size_t crossings = 0, looked = 0, nextPoll = kPairsPerPoll;
    for (std::size_t place = 0; place < tree.Size() && crossings <= enough; ++place) {
        const CapEdge& e = edges[tree.ItemAt(place)];
        looked += 1 + tree.OverlappingAfter(place, [&](std::size_t other) {
            const CapEdge& f = edges[tree.ItemAt(other)];
            if (!EdgesCross(e, f))
                return;
            ++crossings;
            if (where) {
                // Near enough for choosing where to cut.
                const double s1 = (e.bx - e.ax) * (f.ay - e.ay) - (e.by - e.ay) * (f.ax - e.ax);
                const double s2 = (e.bx - e.ax) * (f.by - e.ay) - (e.by - e.ay) * (f.bx - e.ax);
                const double t = s1 / (s1 - s2);
                where->emplace_back(f.ax + t * (f.bx - f.ax), f.ay + t * (f.by - f.ay));
            }
        });
        if (looked >= nextPoll) {
            nextPoll = looked + kPairsPerPoll;
            poll();
        }
    }
    return crossings;
}

std::vector<CapEdge> ResolveCrossings(const std::vector<CapEdge>& piece, const std::vector<CapCut>& cuts)
{
    std::vector<UnitCut> own;
    for (const CapEdge& e : piece)
        if (e.cut >= 0 && std::none_of(own.begin(), own.end(), [&e](const UnitCut& c) { return c.id == e.cut; })) {
            const CapCut& cut = cuts[static_cast<std::size_t>(e.cut)];
            own.push_back({e.cut, cut.axis, clipper_poly2_detail::NearestUnits(cut.at)});
        }
    const auto contours = PieceContours(piece);
    ClipperLib::cInt farthest = 0;
    for (const auto& contour : contours)
        for (const Point& p : contour)
            farthest = std::max({farthest, std::abs(clipper_poly2_detail::NearestUnits(p.x)),
                                 std::abs(clipper_poly2_detail::NearestUnits(p.y))});
    // A piece no cut crosses has all its points on the grid already.
    const int finer = !own.empty() && farthest < (ClipperLib::cInt(1) << (kMostUnitBits - kFinerBits)) ? kFinerBits : 0;
    ClipperLib::Paths paths;
    for (const auto& contour : contours) {
        ClipperLib::Path& path = paths.emplace_back();
        path.reserve(contour.size());
        for (const Point& p : contour)
            path.emplace_back(FinerUnits(p.x, finer), FinerUnits(p.y, finer), 0);
    }
    for (UnitCut& cut : own)
        cut.at *= ClipperLib::cInt(1) << finer;
    const auto onCut = [&own](const ClipperLib::IntPoint& p) {
        return std::any_of(own.begin(), own.end(),
                           [&p](const UnitCut& cut) { return (cut.axis == 0 ? p.X : p.Y) == cut.at; });
    };
    ClipperLib::Paths rings = OddRuleRings(paths);
    if (finer > 0) {
        // Points on the cuts are where the neighbours' rings meet these:
        // both keep them as found, and a tip the cut crosses keeps its width.
        for (ClipperLib::Path& ring : rings)
            for (ClipperLib::IntPoint& p : ring)
                if (!onCut(p)) {
                    p.X = NearestOfUnit(p.X, finer) << finer;
                    p.Y = NearestOfUnit(p.Y, finer) << finer;
                }
        rings = OddRuleRings(rings);
    }
    const double perMillimetre = std::ldexp(1000.0, finer);
    const auto millimetres = [perMillimetre](ClipperLib::cInt v) { return static_cast<double>(v) / perMillimetre; };
    std::vector<CapEdge> edges;
    edges.reserve(piece.size());
    for (const ClipperLib::Path& ring : rings) {
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const ClipperLib::IntPoint& a = ring[i];
            const ClipperLib::IntPoint& b = ring[(i + 1) % n];
            std::int32_t along = -1;
            for (const UnitCut& cut : own)
                if (cut.axis == 0 ? a.X == cut.at && b.X == cut.at : a.Y == cut.at && b.Y == cut.at)
                    along = cut.id;
            edges.push_back({millimetres(a.X), millimetres(a.Y), millimetres(b.X), millimetres(b.Y), along});
        }
    }
    return edges;
}

}  // namespace bv::extrusion_detail
