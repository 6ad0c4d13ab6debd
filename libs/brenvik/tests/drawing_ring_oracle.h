#pragma once
// The boundary rings of a drawing's odd-rule region, computed the other way:
// the whole drawing in one call of Clipper's integer union, rings kept
// strictly simple. The part made from the drawing is held against it.
#include <clipper.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"

namespace drawing_oracle {

// The part's grid (0.001 mm), on which it resolves outlines that touch or
// cross: outlines that meet within it meet in the region (a hole's side on
// the plate's side, turned, is one line).
constexpr double kScale = 1e3;

inline bool ThinnerThanTheGrid(double area, double length)
{
    return std::fabs(area) < 0.5 / kScale * length;
}

struct Ring {
    std::vector<Point> points;  // not closed
    double area = 0;            // signed: outer rings positive, inner negative
    double length = 0;
    bool inner = false;
};

// Where rings meet at a point the strictly simple rings are not one set: two
// parts of the region touching at a corner, or the outline of two crossing
// squares' union with that of their overlap against their two slivers. Clipper
// chooses as its sweep meets them; the rings here are made of Clipper's edges
// by one rule, the part's: at every point each ring turns into the edge
// across the open sector it arrives along (so that holes touching at a corner
// stay holes of their own), and a ring passing one point twice is split
// there (so that parts of the region touching at a corner are rings of their
// own).
inline std::vector<std::vector<ClipperLib::IntPoint>> CanonicalRings(const ClipperLib::Paths& paths)
{
    using ClipperLib::IntPoint;
    struct Edge {
        IntPoint from, to;
        bool used = false;
    };
    std::vector<Edge> edges;
    const auto key = [](const IntPoint& p) { return std::pair<long long, long long>(p.X, p.Y); };
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> leaving;
    for (const auto& path : paths)
        for (std::size_t i = 0; i < path.size(); ++i)
            edges.push_back({path[i], path[(i + 1) % path.size()]});
    // Clipper may give two rings sharing a stretch, one each way (a hole
    // split along an edge it does not have): such edges bound nothing.
    std::map<std::array<long long, 4>, std::vector<std::size_t>> byEnds;
    for (std::size_t e = 0; e < edges.size(); ++e)
        byEnds[{edges[e].from.X, edges[e].from.Y, edges[e].to.X, edges[e].to.Y}].push_back(e);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].used)
            continue;
        auto& back = byEnds[{edges[e].to.X, edges[e].to.Y, edges[e].from.X, edges[e].from.Y}];
        while (!back.empty() && edges[back.back()].used)
            back.pop_back();
        if (!back.empty()) {
            edges[back.back()].used = true;
            edges[e].used = true;
        }
    }
    for (std::size_t e = 0; e < edges.size(); ++e)
        if (!edges[e].used)
            leaving[key(edges[e].from)].push_back(e);
    const auto angle = [](const IntPoint& from, const IntPoint& to) {
        return std::atan2(static_cast<double>(to.Y - from.Y), static_cast<double>(to.X - from.X));
    };
    std::vector<std::vector<IntPoint>> rings;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (edges[start].used)
            continue;
        std::vector<IntPoint> walk;
        std::size_t at = start;
        while (!edges[at].used) {
            edges[at].used = true;
            walk.push_back(edges[at].from);
            const IntPoint& v = edges[at].to;
            // The first edge leaving counter-clockwise from the way back.
            const double back = angle(v, edges[at].from);
            std::size_t best = SIZE_MAX;
            double bestTurn = 0;
            for (const std::size_t e : leaving[key(v)]) {
                if (edges[e].used && e != start)
                    continue;
                double turn = std::remainder(angle(v, edges[e].to) - back, 2 * M_PI);
                turn = turn <= 0 ? turn + 2 * M_PI : turn;
                if (best == SIZE_MAX || turn < bestTurn) {
                    best = e;
                    bestTurn = turn;
                }
            }
            if (best == SIZE_MAX)
                break;
            at = best;
        }
        // Split where the walk passes a point twice.
        std::vector<IntPoint> stack;
        std::map<std::pair<long long, long long>, std::size_t> place;
        for (const IntPoint& p : walk) {
            const auto found = place.find(key(p));
            if (found == place.end()) {
                place[key(p)] = stack.size();
                stack.push_back(p);
                continue;
            }
            std::vector<IntPoint> ring(stack.begin() + static_cast<std::ptrdiff_t>(found->second), stack.end());
            for (std::size_t k = found->second + 1; k < stack.size(); ++k)
                place.erase(key(stack[k]));
            stack.resize(found->second + 1);
            if (ring.size() >= 3)
                rings.push_back(std::move(ring));
        }
        if (stack.size() >= 3)
            rings.push_back(std::move(stack));
    }
    return rings;
}

// `thin`, when given, takes the rings left out as thinner than the grid.
inline std::vector<Ring> OddRuleRings(const std::vector<CPolyline>& outlines, std::vector<Ring>* thin = nullptr)
{
    ClipperLib::Paths paths;
    for (const CPolyline& outline : outlines) {
        ClipperLib::Path path;
        for (const Point& p : outline.points)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                              static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
        paths.push_back(std::move(path));
    }
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Ring> rings;
    for (const auto& path : CanonicalRings(solution)) {
        Ring ring;
        for (const ClipperLib::IntPoint& q : path)
            ring.points.emplace_back(static_cast<double>(q.X) / kScale, static_cast<double>(q.Y) / kScale, 0.0);
        const std::size_t n = ring.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring.points[i];
            const Point& b = ring.points[(i + 1) % n];
            ring.area += (a.x * b.y - b.x * a.y) / 2;
            ring.length += std::hypot(b.x - a.x, b.y - a.y);
        }
        ring.inner = ring.area < 0;
        // A sliver thinner than the grid is the grid's rounding, not the drawing.
        if (!ThinnerThanTheGrid(ring.area, ring.length))
            rings.push_back(std::move(ring));
        else if (thin)
            thin->push_back(std::move(ring));
    }
    return rings;
}

inline double DistanceToRing(const Point& q, const std::vector<Point>& ring)
{
    double best = HUGE_VAL;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        best = std::min(best, std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy)));
    }
    return best;
}

}  // namespace drawing_oracle
