/*
 * Counts the vertices where closed outlines turn in plan by more than a given angle, to either
 * side. Each outline is first copied into a reused ring without repeated neighbours, so that its
 * edges have a direction.
 */
#include "bv/OutlineCorners.h"

#include <cmath>

#include "bv/PollEvery.h"
#include "bv/Polyline.h"

namespace {

constexpr std::size_t kCornerPointsPerPoll = std::size_t(1) << 16;

}  // namespace

std::size_t CountOutlineCorners(const std::vector<CPolyline>& outlines, double degrees,
                                const std::function<void()>& poll)
{
    const double limit = std::cos(degrees * 0.017453292519943295);
    std::size_t corners = 0;
    std::vector<Point> ring;
    bv::detail::PollEvery every(poll, kCornerPointsPerPoll);
    for (const CPolyline& outline : outlines) {
        // The extra one makes an outline without points count towards the next poll too.
        every.Done(static_cast<std::size_t>(outline.Size()) + 1);
        ring.clear();
        for (const Point& p : outline)
            if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y)
                ring.push_back(p);
        while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
            ring.pop_back();
        const std::size_t n = ring.size();
        // Two points would each read as a full reversal and count as corners.
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring[(i + n - 1) % n];
            const Point& b = ring[i];
            const Point& c = ring[(i + 1) % n];
            const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
            // Scaling the limit by both lengths spares a division. At 30 degrees the limit is
            // about 0.866; a square's corners have cosine 0, so all four count.
            const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
            // A turn past the angle: the directions' cosine below its cosine.
            if (lengths > 0 && (ux * vx + uy * vy) < limit * lengths)
                ++corners;
        }
    }
    return corners;
}
