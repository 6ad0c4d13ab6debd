/*
 * Turns closed rings into a flat list of edges and builds a box tree over it. VisitClosedRings
 * walks the rings, skipping those under three points and polling on the way; FileRings uses it to
 * collect the edges, then hands their widened boxes to the tree. Tree items are positions in the
 * edge list, so that list must keep its order once the tree is built.
 */
#include "RingEdgeTree.h"

#include <algorithm>
#include <cmath>

#include "bv/PollEvery.h"
#include "RingTouches.h"

namespace bv::extrusion_detail {

bool VisitClosedRings(const std::vector<std::vector<Point>>& rings, const std::function<void()>& poll,
                      const std::function<bool(std::size_t)>& visit)
{
    detail::PollEvery every(poll, std::size_t(1) << 16);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        // The extra one lets empty rings count towards the next poll too.
        every.Done(rings[r].size() + 1);
        if (rings[r].size() >= 3 && !visit(r))
            return false;
    }
    return true;
}

std::optional<FiledRings> FileRings(const std::vector<std::vector<Point>>& rings, const std::function<void()>& poll)
{
    FiledRings filing;
    std::size_t points = 0;
    for (const auto& ring : rings)
        points += ring.size();
    filing.edges.reserve(points);
    const bool finite = VisitClosedRings(rings, poll, [&](std::size_t r) {
        const auto& ring = rings[r];
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const Point& a = ring[i];
            // The last point joins back to the first: with n = 4, edge 3 runs from point 3 to
            // point 0.
            const Point& b = ring[(i + 1) % n];
            // Checking a alone is enough, as each point of the ring is a once.
            if (!std::isfinite(a.x) || !std::isfinite(a.y))
                return false;
            filing.edges.push_back({a, b, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(n)});
        }
        return true;
    });
    if (!finite || filing.edges.size() < 2)
        return std::nullopt;
    if (poll)
        poll();
    const auto& edges = filing.edges;
    filing.tree = EdgeBoxTree(
        edges.size(),
        [&edges](std::size_t i) {
            // Widened by the reach within which a point touches an edge.
            const Point &a = edges[i].a, &b = edges[i].b;
            // A level edge from (0, 0) to (10, 0) gets a box from (-0.0005, -0.0005) to (10.0005,
            // 0.0005), not one of zero height.
            constexpr double reach = kTouchReach;
            return EdgeBox{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                           std::max(a.y, b.y) + reach};
        },
        poll);
    return filing;
}

}  // namespace bv::extrusion_detail
