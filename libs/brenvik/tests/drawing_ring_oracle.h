#pragma once
// The boundary rings of a drawing's odd-rule region, computed the other way:
// the whole drawing in one call of Clipper's integer union, rings kept
// strictly simple. The part made from the drawing is held against it.
#include <clipper.hpp>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <tuple>
#include <algorithm>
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

// Sets the ring's signed area and its length from its points.
inline void MeasureRing(Ring& ring)
{
    ring.area = 0;
    ring.length = 0;
    const std::size_t n = ring.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring.points[i];
        const Point& b = ring.points[(i + 1) % n];
        ring.area += (a.x * b.y - b.x * a.y) / 2;
        ring.length += std::hypot(b.x - a.x, b.y - a.y);
    }
}

// Where rings meet at a point the strictly simple rings are not one set: two
// parts of the region touching at a corner, or the outline of two crossing
// squares' union with that of their overlap against their two slivers. Clipper
// chooses as its sweep meets them; the rings here are made of Clipper's edges
// by one rule, the part's: at every point each ring turns into the edge
// across the open sector it arrives along (so that holes touching at a corner
// stay holes of their own), and a ring passing one point twice is split
// there (so that parts of the region touching at a corner are rings of their
// own).
// Edges split at every end of the others that lies on them: Clipper may run
// a ring's edge over a stretch that another ring runs the other way (a hole
// on the outline's side, which is no hole but a notch), and only pieces with
// the same ends can cancel. The points Clipper makes are rounded to its
// grid, so an end lies on an edge when it is within a unit of it: a ring
// that ends a stretch at such a point and another that runs on past it
// along the same side, a rounding apart, still share the stretch.
template <class Edge>
void SplitAtEndsOnThem(std::vector<Edge>& edges)
{
    using ClipperLib::IntPoint;
    std::vector<IntPoint> ends;
    for (const Edge& e : edges)
        ends.insert(ends.end(), {e.from, e.to});
    const auto before = [](const IntPoint& u, const IntPoint& v) { return u.X < v.X || (u.X == v.X && u.Y < v.Y); };
    std::sort(ends.begin(), ends.end(), before);
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<Edge> split;
    for (Edge& e : edges) {
        const long long dx = e.to.X - e.from.X, dy = e.to.Y - e.from.Y;
        const __int128 length2 = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
        if (length2 == 0)
            continue;
        const double length = std::sqrt(static_cast<double>(length2));
        std::vector<std::pair<__int128, IntPoint>> inside;
        const auto from = std::lower_bound(ends.begin(), ends.end(), IntPoint(std::min(e.from.X, e.to.X) - 1, LLONG_MIN),
                                           before);
        for (auto it = from; it != ends.end() && it->X <= std::max(e.from.X, e.to.X) + 1; ++it) {
            const IntPoint& p = *it;
            if (p.Y < std::min(e.from.Y, e.to.Y) - 1 || p.Y > std::max(e.from.Y, e.to.Y) + 1 || p == e.from || p == e.to)
                continue;
            const __int128 along = static_cast<__int128>(dx) * (p.X - e.from.X) + static_cast<__int128>(dy) * (p.Y - e.from.Y);
            const __int128 across = static_cast<__int128>(dx) * (p.Y - e.from.Y) - static_cast<__int128>(dy) * (p.X - e.from.X);
            if (along > 0 && along < length2 && std::fabs(static_cast<double>(across)) <= length)
                inside.emplace_back(along, p);
        }
        if (inside.empty())
            continue;
        std::sort(inside.begin(), inside.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
        IntPoint previous = e.from;
        for (const auto& [at, p] : inside) {
            split.push_back({previous, p});
            previous = p;
        }
        e.from = previous;
    }
    edges.insert(edges.end(), split.begin(), split.end());
}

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
    SplitAtEndsOnThem(edges);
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

// Outlines touch at the part's grid: a point of an outline nearer than half
// a unit of the grid to an edge, and farther than that from both its ends,
// lies on the edge, which passes through it (but a triangle's own points on
// its own edges, which only fold it). Sides drawn along one another then
// share their ends and cancel, where rounded apart they would cross at a
// place the rounding chose, leaving slivers and spurs no wider than it.
constexpr double kTouchReach = 0.5 / kScale;

inline std::vector<CPolyline> WithTouchesOnEdges(const std::vector<CPolyline>& outlines)
{
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const CPolyline& o : outlines) {
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Point& p : o.points)
            box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
        boxes.push_back(box);
    }
    std::vector<CPolyline> result;
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        const std::vector<Point>& ring = outlines[o].points;
        const std::size_t n = ring.size();
        CPolyline put;
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % n];
            put.Add(a);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            std::vector<std::pair<double, Point>> on;
            for (std::size_t q = 0; q < outlines.size() && n >= 3; ++q) {
                if ((q == o && n == 3) || outlines[q].points.size() < 3 || boxes[q].x0 > std::max(a.x, b.x) + kTouchReach ||
                    boxes[q].x1 < std::min(a.x, b.x) - kTouchReach || boxes[q].y0 > std::max(a.y, b.y) + kTouchReach ||
                    boxes[q].y1 < std::min(a.y, b.y) - kTouchReach)
                    continue;
                for (const Point& p : outlines[q].points) {
                    if (std::hypot(p.x - a.x, p.y - a.y) <= kTouchReach || std::hypot(p.x - b.x, p.y - b.y) <= kTouchReach)
                        continue;
                    const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (length * length);
                    const double off = std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length;
                    if (t > 0 && t < 1 && off < kTouchReach)
                        on.emplace_back(t, p);
                }
            }
            std::sort(on.begin(), on.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
            for (const auto& [t, p] : on)
                if (p.x != put.points.back().x || p.y != put.points.back().y)
                    put.Add(p);
        }
        result.push_back(std::move(put));
    }
    return result;
}

// Whether the region lies left of the ring's longest edge, asked of the
// drawing itself: Clipper may turn a part of the region that only touches
// holes at its corners (a plate's square among holes all round) the way of a
// hole.
inline bool RegionOnTheLeft(const std::vector<ClipperLib::IntPoint>& ring, const ClipperLib::Paths& drawing)
{
    std::size_t longest = 0;
    double length = 0;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double l = std::hypot(static_cast<double>(ring[(i + 1) % n].X - ring[i].X),
                                    static_cast<double>(ring[(i + 1) % n].Y - ring[i].Y));
        if (l > length) {
            length = l;
            longest = i;
        }
    }
    if (length == 0)
        return true;
    const ClipperLib::IntPoint& a = ring[longest];
    const ClipperLib::IntPoint& b = ring[(longest + 1) % n];
    // A unit to the left of the edge's middle: the ends Clipper made are
    // rounded to its grid, so the edge strays from the drawing's by up to
    // half a unit or so.
    constexpr double kAside = 1;
    const double dx = static_cast<double>(b.X - a.X) / length, dy = static_cast<double>(b.Y - a.Y) / length;
    const double x = static_cast<double>(a.X) + static_cast<double>(b.X - a.X) / 2 - kAside * dy;
    const double y = static_cast<double>(a.Y) + static_cast<double>(b.Y - a.Y) / 2 + kAside * dx;
    bool inside = false;
    for (const ClipperLib::Path& path : drawing)
        for (std::size_t i = 0, m = path.size(); i < m; ++i) {
            const double ux = static_cast<double>(path[i].X), uy = static_cast<double>(path[i].Y);
            const double vx = static_cast<double>(path[(i + 1) % m].X), vy = static_cast<double>(path[(i + 1) % m].Y);
            if ((uy > y) != (vy > y) && x < ux + (y - uy) * (vx - ux) / (vy - uy))
                inside = !inside;
        }
    return inside;
}

// A grid fine enough to take a drawing as drawn: where its outlines neither
// touch nor cross, the part keeps their points as they are, and on the
// part's grid an acute notch or tip would cross itself and lose its end.
constexpr double kFineScale = 1e6;

// `thin`, when given, takes the rings left out as thinner than the part's
// grid; `scale` is the grid the union is taken on.
inline std::vector<Ring> OddRuleRings(const std::vector<CPolyline>& outlines, std::vector<Ring>* thin = nullptr,
                                      double scale = kScale)
{
    ClipperLib::Paths paths;
    for (const CPolyline& outline : WithTouchesOnEdges(outlines)) {
        ClipperLib::Path path;
        for (const Point& p : outline.points)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                              static_cast<ClipperLib::cInt>(std::llround(p.y * scale)));
        paths.push_back(std::move(path));
    }
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Ring> rings;
    for (auto& path : CanonicalRings(solution)) {
        if (!RegionOnTheLeft(path, paths))
            std::reverse(path.begin(), path.end());
        Ring ring;
        for (const ClipperLib::IntPoint& q : path)
            ring.points.emplace_back(static_cast<double>(q.X) / scale, static_cast<double>(q.Y) / scale, 0.0);
        MeasureRing(ring);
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
