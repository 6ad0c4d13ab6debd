#include "RingNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ExactPredicates.h"
#include "RingEdgeTree.h"

namespace bv::extrusion_detail {

// Measured from the ring's first point: products of coordinates far from the
// origin would drown a small ring's area in their rounding.
double SignedArea(const std::vector<Point>& ring)
{
    if (ring.empty())
        return 0;
    const Point& o = ring[0];
    double area = 0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        area += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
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
    const bool measured = VisitClosedRings(rings, poll, [&](std::size_t r) {
        const auto& ring = rings[r];
        const double area = SignedArea(ring);
        if (!std::isfinite(area) || area == 0)
            return false;
        counterClockwise[r] = area > 0;
        order.push_back(r);
        for (std::size_t i = 1; i < ring.size(); ++i)
            if (Before(ring[i], ring[leftmost[r]]))
                leftmost[r] = i;
        return true;
    });
    if (!measured)
        return std::nullopt;
    std::vector<std::vector<std::size_t>> regions;
    if (order.empty())
        return regions;
    const auto& edges = filing.edges;
    const EdgeBoxTree& tree = filing.tree;

    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Before(rings[a][leftmost[a]], rings[b][leftmost[b]]); });
    std::vector<std::size_t> parent(rings.size(), kNone), depth(rings.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k % 4096 == 4095 && poll)
            poll();
        const std::size_t r = order[k];
        const Point& p = rings[r][leftmost[r]];
        // An edge ending at the line's height crosses it at that end,
        // exactly: two edges meeting there (a V whose point the line
        // passes) then tie, and the nearer is the one nearer just above the
        // line, where it runs: the one leaning further right going up.
        const auto upward = [&](const RingEdge& e) { return e.a.y < e.b.y ? std::pair{e.a, e.b} : std::pair{e.b, e.a}; };
        const std::size_t place = tree.NearestLeft(
            p.x, p.y,
            [&](std::size_t at) {
                const RingEdge& e = edges[tree.ItemAt(at)];
                if (e.ring == r || (e.a.y > p.y) == (e.b.y > p.y))
                    return -HUGE_VAL;
                if (e.a.y == p.y)
                    return e.a.x;
                if (e.b.y == p.y)
                    return e.b.x;
                // Within the edge's own span, whatever the rounding.
                return std::clamp(e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y), std::min(e.a.x, e.b.x),
                                  std::max(e.a.x, e.b.x));
            },
            [&](std::size_t at, std::size_t than) {
                const auto [a, b] = upward(edges[tree.ItemAt(at)]);
                const auto [c, d] = upward(edges[tree.ItemAt(than)]);
                // Both leave the same point upwards: the one turning
                // clockwise from the other lies to its right.
                if (a.x != c.x || a.y != c.y)
                    return false;
                return Orient2dSign(a.x, a.y, b.x, b.y, d.x, d.y) > 0;
            });
        const std::size_t nearest = place == tree.Size() ? kNone : tree.ItemAt(place);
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
