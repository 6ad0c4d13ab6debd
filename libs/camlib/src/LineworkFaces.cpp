// Faces: the edges of one connected part cut where they cross, and the faces
// of the plane graph they make.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "LineworkCourse.h"
#include "LineworkGraph.h"

namespace linework {

void CutAtCrossings(LineworkGraph& g, std::vector<LineworkEdge>& part)
{
    struct Segment {
        std::uint32_t edge;
        std::uint32_t index;
    };
    const double tol = g.tol;
    std::vector<Segment> segments;
    std::vector<double> lengths;
    for (std::uint32_t e = 0; e < part.size(); ++e)
        for (std::uint32_t s = 0; s + 1 < part[e].line.points.size(); ++s) {
            segments.push_back({e, s});
            lengths.push_back(std::sqrt(part[e].line.points[s].DistanceXYSquared(part[e].line.points[s + 1])));
        }
    if (segments.size() < 2)
        return;
    // Each segment filed in the cells of points along it no farther apart
    // than half a cell: two segments that cross have such points within a
    // cell of each other. A segment that would take more steps than there
    // are segments is filed nowhere and met with every other.
    const double size = CellSizeOf(lengths, tol);
    std::vector<bool> wide(segments.size());
    for (std::uint32_t k = 0; k < segments.size(); ++k)
        wide[k] = SampleSteps(lengths[k], size) > segments.size();
    auto along = [&](std::uint32_t k, auto visit) {
        const Point& a = part[segments[k].edge].line.points[segments[k].index];
        const Point& b = part[segments[k].edge].line.points[segments[k].index + 1];
        const std::size_t steps = SampleSteps(lengths[k], size);
        for (std::size_t j = 0; j <= steps; ++j)
            visit(AtFraction(a, b, static_cast<double>(j) / static_cast<double>(steps)));
    };
    LineworkCells grid(size);
    for (std::uint32_t k = 0; k < segments.size(); ++k) {
        g.Poll(k);
        if (!wide[k])
            along(k, [&](const Point& at) { grid.Add(at, k); });
    }
    grid.Seal();
    std::vector<std::vector<LineworkCut>> cuts(part.size());
    std::vector<std::uint32_t> stamp(segments.size(), kNoNode);
    std::size_t polled = 0;
    for (std::uint32_t x = 0; x < segments.size(); ++x) {
        auto meet = [&](std::uint32_t y) {
            g.Poll(++polled);
            // A wide segment meets every other; two wide ones once.
            if (y == x || stamp[y] == x || (!wide[x] && y < x) || (wide[x] && wide[y] && y < x))
                return;
            stamp[y] = x;
            const Segment& s = segments[x];
            const Segment& t = segments[y];
            const auto& ps = part[s.edge].line.points;
            const auto& pt = part[t.edge].line.points;
            const Point &a = ps[s.index], &b = ps[s.index + 1], &c = pt[t.index], &d = pt[t.index + 1];
            const double rx = b.x - a.x, ry = b.y - a.y, qx = d.x - c.x, qy = d.y - c.y;
            // Segments that run (nearly) alongside each other cross nowhere
            // a rounding could place with any confidence.
            const double den = rx * qy - ry * qx;
            if (!(std::fabs(den) > 1e-9 * std::hypot(rx, ry) * std::hypot(qx, qy)))
                return;
            const double u = ((c.x - a.x) * qy - (c.y - a.y) * qx) / den;
            const double v = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
            if (!(u > 0 && u < 1 && v > 0 && v < 1))
                return;
            const Point at = AtFraction(a, b, u);
            if (at.DistanceXYSquared(AtFraction(c, d, v)) >= tol * tol)
                return;
            // Crossings at the ends of segments are where they meet.
            if (at.DistanceXYSquared(a) < tol * tol || at.DistanceXYSquared(b) < tol * tol ||
                at.DistanceXYSquared(c) < tol * tol || at.DistanceXYSquared(d) < tol * tol)
                return;
            const std::uint32_t node = g.AddNode(at);
            cuts[s.edge].push_back({s.index, u, node});
            cuts[t.edge].push_back({t.index, v, node});
        };
        if (wide[x]) {
            for (std::uint32_t y = 0; y < segments.size(); ++y)
                meet(y);
            continue;
        }
        along(x, [&](const Point& sample) { grid.Near(sample, 1, meet); });
    }
    std::vector<LineworkEdge> split;
    for (std::uint32_t e = 0; e < part.size(); ++e) {
        if (cuts[e].empty()) {
            split.push_back(std::move(part[e]));
            continue;
        }
        CutPiece(part[e].line, part[e].piece, part[e].a, part[e].b, cuts[e], split);
    }
    part = std::move(split);
}

// Each face traced with the face on its left: at each node, the next edge
// clockwise from the way back.
LineworkFaces TraceFaces(const LineworkGraph& g, const std::vector<LineworkEdge>& part, const std::vector<bool>& kept)
{
    std::unordered_map<std::uint32_t, std::vector<std::pair<double, std::uint32_t>>> around;
    for (std::uint32_t e = 0; e < part.size(); ++e) {
        if (!kept[e])
            continue;
        const auto& p = part[e].line.points;
        around[part[e].a].emplace_back(LeavingAngle(p.begin(), p.end()), 2 * e);
        around[part[e].b].emplace_back(LeavingAngle(p.rbegin(), p.rend()), 2 * e + 1);
    }
    std::vector<std::uint32_t> slot(2 * part.size(), kNoNode);
    for (auto& [n, list] : around) {
        std::sort(list.begin(), list.end());
        for (std::uint32_t k = 0; k < list.size(); ++k)
            slot[list[k].second] = k;
    }
    auto target = [&](std::uint32_t h) { return h % 2 ? part[h / 2].a : part[h / 2].b; };
    LineworkFaces faces;
    faces.face.assign(2 * part.size(), kNoNode);
    std::size_t polled = 0;
    for (std::uint32_t h0 = 0; h0 < 2 * part.size(); ++h0) {
        if (!kept[h0 / 2] || faces.face[h0] != kNoNode)
            continue;
        const auto f = static_cast<std::uint32_t>(faces.area.size());
        std::vector<Point> ring;
        for (std::uint32_t h = h0; faces.face[h] == kNoNode;) {
            g.Poll(++polled);
            faces.face[h] = f;
            faces.walkOrder.push_back(h);
            const auto& pts = part[h / 2].line.points;
            if (h % 2)
                ring.insert(ring.end(), pts.rbegin(), pts.rend());
            else
                ring.insert(ring.end(), pts.begin(), pts.end());
            const auto& list = around[target(h)];
            const std::uint32_t k = slot[h ^ 1u];
            h = list[(k + list.size() - 1) % list.size()].second;
        }
        faces.area.push_back(TwiceSignedArea(ring));
    }
    return faces;
}

}  // namespace linework
