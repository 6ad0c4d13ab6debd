#include "SweepFrame.h"

#include <algorithm>
#include <cmath>

namespace bv::extrusion_detail {

SweepFrame DominantFrame(const std::vector<CapEdge>& piece)
{
    return DominantFrameOf(piece.size(), [&piece](std::size_t i) {
        return std::pair{piece[i].bx - piece[i].ax, piece[i].by - piece[i].ay};
    });
}

SweepFrame DominantFrameOf(std::size_t count, const std::function<std::pair<double, double>(std::size_t)>& direction)
{
    // (dx^2 - dy^2, 2 dx dy) / length is the edge's doubled angle weighed by
    // its length; their sum halved back is the mean direction.
    double c = 0, s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [dx, dy] = direction(i);
        const double length = std::hypot(dx, dy);
        if (!(length > 0) || !std::isfinite(length))
            continue;
        c += (dx * dx - dy * dy) / length;
        s += 2 * dx * dy / length;
    }
    const double half = std::atan2(s, c) / 2;
    if (!std::isfinite(half) || (c == 0 && s == 0))
        return {};
    return {std::cos(half), std::sin(half)};
}

std::uint64_t SweepCost(const std::vector<CapEdge>& piece, const SweepFrame& frame)
{
    std::vector<double> low, high, points;
    low.reserve(piece.size());
    high.reserve(piece.size());
    points.reserve(piece.size());
    for (const CapEdge& e : piece) {
        const double u = frame.Across(e.ax, e.ay), v = frame.Across(e.bx, e.by);
        points.push_back(u);
        low.push_back(std::min(u, v));
        high.push_back(std::max(u, v));
    }
    std::sort(low.begin(), low.end());
    std::sort(high.begin(), high.end());
    // Points the line meets together are taken one after another along it,
    // each searching past the edges those before it began: an edge whose
    // end lies on the line counts as crossed. The edges that begin at or
    // before a point less those that end before it.
    std::uint64_t cost = points.size();
    for (const double u : points) {
        const auto begun = std::upper_bound(low.begin(), low.end(), u) - low.begin();
        const auto ended = std::lower_bound(high.begin(), high.end(), u) - high.begin();
        cost += static_cast<std::uint64_t>(begun - ended);
    }
    return cost;
}

std::uint64_t SweepCostAtMost(const std::vector<CapEdge>& piece, const SweepFrame& frame)
{
    const std::size_t n = piece.size();
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (const CapEdge& e : piece)
        for (const double u : {frame.Across(e.ax, e.ay), frame.Across(e.bx, e.by)}) {
            lowest = std::min(lowest, u);
            highest = std::max(highest, u);
        }
    const double width = (highest - lowest) / static_cast<double>(n);
    if (n == 0 || !(width > 0) || !std::isfinite(width))
        return static_cast<std::uint64_t>(n) * (n + 1);
    // The line through a point meets only edges that reach the point's slice;
    // a slice is found by a rounding that keeps the order of the points.
    const auto slice = [&](double u) {
        const double at = (u - lowest) / width;
        return at < static_cast<double>(n - 1) ? static_cast<std::size_t>(at) : n - 1;
    };
    std::vector<std::int64_t> reaching(n + 1, 0);
    std::vector<std::uint32_t> points(n, 0);
    for (const CapEdge& e : piece) {
        const std::size_t a = slice(frame.Across(e.ax, e.ay)), b = slice(frame.Across(e.bx, e.by));
        ++reaching[std::min(a, b)];
        --reaching[std::max(a, b) + 1];
        ++points[a];
    }
    std::uint64_t cost = n;
    std::int64_t edges = 0;
    for (std::size_t i = 0; i < n; ++i) {
        edges += reaching[i];
        cost += static_cast<std::uint64_t>(points[i]) * static_cast<std::uint64_t>(edges);
    }
    return cost;
}

ChosenSweep ChooseSweep(const std::vector<CapEdge>& piece, std::uint64_t bound)
{
    // Below this share of the bound the sweep takes some hundredths of a
    // second as it is, and the pieces of drawings crossing themselves (bars
    // about one middle, string art) keep the triangles they had.
    constexpr std::uint64_t kShareWorthTurning = 4;
    // Each point meets at most every edge: many pieces are too small to be
    // worth counting.
    const std::uint64_t n = piece.size();
    if (n * (n + 1) <= bound / kShareWorthTurning)
        return {SweepFrame{}, n * (n + 1)};
    // Counted roughly first, in one pass without sorting.
    if (const std::uint64_t atMost = SweepCostAtMost(piece, SweepFrame{}); atMost <= bound / kShareWorthTurning)
        return {SweepFrame{}, atMost};
    ChosenSweep chosen{SweepFrame{}, SweepCost(piece, SweepFrame{})};
    if (chosen.cost <= bound / kShareWorthTurning)
        return chosen;
    // A quarter turn only swaps and negates coordinates, exactly; any other
    // turn rounds them, and is taken only where it saves much more.
    const SweepFrame quarter{1, 0};
    const std::uint64_t quarterCost = SweepCost(piece, quarter);
    if (quarterCost < chosen.cost / 2)
        chosen = {quarter, quarterCost};
    const SweepFrame dominant = DominantFrame(piece);
    if (dominant.Turned()) {
        const std::uint64_t cost = SweepCost(piece, dominant);
        if (cost < chosen.cost / 4)
            chosen = {dominant, cost};
    }
    return chosen;
}

}  // namespace bv::extrusion_detail
