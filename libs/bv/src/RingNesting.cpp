#include "RingNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "PollEvery.h"
#include "RingEdgeCells.h"

namespace bv::extrusion_detail {

double SignedArea(const std::vector<Point>& ring)
{
    double area = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i)
        area += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
    return area / 2;
}

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool Before(const Point& u, const Point& v) { return u.x < v.x || (u.x == v.x && u.y < v.y); }

}  // namespace

// Each ring's place is found from its leftmost point: the nearest edge of
// another ring that a line from it to the left meets is either of a ring
// around it, or of one beside it, whose parent it then shares. The line runs
// an infinitely small step above the point, so an edge ending on it counts
// once, as it would for a point there. That ring's leftmost point lies further
// left, so taken in that order every ring's parent is known before it is asked.
std::optional<std::vector<std::vector<std::size_t>>> OddRuleRegions(const std::vector<std::vector<Point>>& rings,
                                                                    const FiledRings& filing,
                                                                    const std::function<void()>& poll)
{
    std::vector<std::size_t> order;
    std::vector<std::size_t> leftmost(rings.size(), 0);
    std::vector<char> counterClockwise(rings.size(), 0);
    detail::PollEvery every(poll, std::size_t(1) << 16);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        every.Done(ring.size() + 1);
        if (ring.size() < 3)
            continue;
        const double area = SignedArea(ring);
        if (!std::isfinite(area) || area == 0)
            return std::nullopt;
        counterClockwise[r] = area > 0;
        order.push_back(r);
        for (std::size_t i = 1; i < ring.size(); ++i)
            if (Before(ring[i], ring[leftmost[r]]))
                leftmost[r] = i;
    }
    std::vector<std::vector<std::size_t>> regions;
    if (order.empty())
        return regions;
    const auto& edges = filing.edges;
    const auto& filed = filing.filed;
    const EdgeCells& cells = filing.cells;

    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Before(rings[a][leftmost[a]], rings[b][leftmost[b]]); });
    std::vector<std::size_t> parent(rings.size(), kNone), depth(rings.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k % 4096 == 4095)
            poll();
        const std::size_t r = order[k];
        const Point& p = rings[r][leftmost[r]];
        const std::int64_t row = cells.Row(p.y);
        // Cells are walked from the point's leftwards along its row. An edge
        // is filed in the cells it passes, give or take one at their borders,
        // so the walk ends a column past the one of the nearest edge met.
        auto it = std::lower_bound(filed.begin(), filed.end(),
                                   std::pair<std::uint64_t, std::uint32_t>(cells.Key(cells.Column(p.x) + 2, row), 0));
        std::size_t nearest = kNone;
        double nearestX = -HUGE_VAL;
        std::int64_t stopBelow = std::numeric_limits<std::int64_t>::min();
        while (it != filed.begin()) {
            --it;
            if (static_cast<std::int64_t>(it->first >> 32) != row ||
                static_cast<std::int64_t>(it->first & 0xffffffffu) < stopBelow)
                break;
            const RingEdge& e = edges[it->second];
            if (e.ring == r || (e.a.y > p.y) == (e.b.y > p.y))
                continue;
            const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            if (!(x < p.x) || x <= nearestX)
                continue;
            nearest = it->second;
            nearestX = x;
            stopBelow = cells.Column(x) - 1;
        }
        if (nearest == kNone)
            continue;
        const RingEdge& e = edges[nearest];
        // Just right of an edge going up lies the outside of a ring turning
        // counter-clockwise, and the inside of one turning clockwise.
        const bool inside = counterClockwise[e.ring] != (e.b.y > e.a.y);
        parent[r] = inside ? e.ring : parent[e.ring];
        depth[r] = parent[r] == kNone ? 0 : depth[parent[r]] + 1;
    }

    std::vector<std::size_t> regionOf(rings.size(), kNone);
    for (std::size_t r = 0; r < rings.size(); ++r)
        if (rings[r].size() >= 3 && depth[r] % 2 == 0) {
            regionOf[r] = regions.size();
            regions.push_back({r});
        }
    for (std::size_t r = 0; r < rings.size(); ++r)
        if (rings[r].size() >= 3 && depth[r] % 2 == 1)
            regions[regionOf[parent[r]]].push_back(r);
    return regions;
}

}  // namespace bv::extrusion_detail
