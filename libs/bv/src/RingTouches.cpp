#include "RingTouches.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bv::extrusion_detail {

bool TouchesEdge(const Point& a, const Point& b, const Point& p)
{
    // Measured from a: products of coordinates far out would drown the
    // distance in their rounding.
    const double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double reach2 = kTouchReach * kTouchReach;
    if (!(length2 > 4 * reach2))
        return false;
    const double qx = p.x - b.x, qy = p.y - b.y;
    if (px * px + py * py <= reach2 || qx * qx + qy * qy <= reach2)
        return false;
    const double along = px * dx + py * dy;
    if (along <= 0 || along >= length2)
        return false;
    // A point on a level or upright edge's own line stays on it on the grid,
    // where stretches of one line cancel as they overlap: put into the edge
    // it would only cost a point for every longer edge it lies on (squares
    // sharing one corner, nested along both sides).
    if ((dx == 0 && px == 0) || (dy == 0 && py == 0))
        return false;
    const double across = px * dy - py * dx;
    return across * across < reach2 * length2;
}

void PutTouchesOnRings(std::vector<std::vector<Point>>& rings, std::vector<RingTouch> touches)
{
    if (touches.empty())
        return;
    const auto along = [&rings](const RingTouch& t) {
        const Point& a = rings[t.ring][t.index];
        const Point& b = rings[t.ring][(t.index + 1) % rings[t.ring].size()];
        return (t.at.x - a.x) * (b.x - a.x) + (t.at.y - a.y) * (b.y - a.y);
    };
    std::sort(touches.begin(), touches.end(), [&along](const RingTouch& u, const RingTouch& v) {
        return std::tie(u.ring, u.index) < std::tie(v.ring, v.index) ||
               (std::tie(u.ring, u.index) == std::tie(v.ring, v.index) && along(u) < along(v));
    });
    std::size_t next = 0;
    while (next < touches.size()) {
        const std::uint32_t r = touches[next].ring;
        const std::vector<Point>& ring = rings[r];
        std::vector<Point> put;
        put.reserve(ring.size() + 8);
        for (std::uint32_t i = 0; i < ring.size(); ++i) {
            put.push_back(ring[i]);
            for (; next < touches.size() && touches[next].ring == r && touches[next].index == i; ++next)
                if (touches[next].at.x != put.back().x || touches[next].at.y != put.back().y)
                    put.push_back(touches[next].at);
        }
        rings[r] = std::move(put);
    }
}

}  // namespace bv::extrusion_detail
