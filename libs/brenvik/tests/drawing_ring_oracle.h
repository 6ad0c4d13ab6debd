#pragma once
// The boundary rings of a drawing's odd-rule region, computed the other way:
// the whole drawing in one call of Clipper's integer union, rings kept
// strictly simple. The part made from the drawing is held against it.
#include <clipper.hpp>

#include <cmath>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"

namespace drawing_oracle {

// A nanometre: finer than any float of the part's mesh near the origin.
constexpr double kScale = 1e6;

struct Ring {
    std::vector<Point> points;  // not closed
    double area = 0;            // signed: outer rings positive, inner negative
    double length = 0;
    bool inner = false;
};

inline std::vector<Ring> OddRuleRings(const std::vector<CPolyline>& outlines)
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
    for (const ClipperLib::Path& path : solution) {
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
        rings.push_back(std::move(ring));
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
