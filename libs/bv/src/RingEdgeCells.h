#pragma once
// The edges of closed rings filed in square cells, so that the edges that may
// meet one another, or a line from a point, are found among those of a few
// cells and not among all of them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bv/Point.h"

namespace bv::extrusion_detail {

struct RingEdge {
    Point a, b;
    std::uint32_t ring = 0, index = 0, ringSize = 0;
};

// Cells per axis at most, so that a cell index stays well inside 32 bits.
constexpr double kMostCellsPerAxis = 1 << 20;

class EdgeCells {
public:
    EdgeCells(double lowX, double lowY, double size) : lowX(lowX), lowY(lowY), size(size) {}

    // Cells for `count` edges of total `length` within the box. Cells of about
    // one edge's share of the drawing's area, so that outlines nested closely
    // (far closer than their edges are long) still spread over many cells; but
    // no smaller than an eighth of an edge's mean length, so that the edges are
    // filed in a few cells each. The area is the box's, not its longer side's
    // square: a long row of slots in square cells of its length's share put
    // hundreds of slots in every cell.
    static EdgeCells Fit(double lowX, double lowY, double highX, double highY, double length, std::size_t count)
    {
        const double span = std::max(highX - lowX, highY - lowY);
        const double n = static_cast<double>(std::max<std::size_t>(count, 1));
        const double area = (highX - lowX) * (highY - lowY);
        return EdgeCells(lowX, lowY, std::max({std::sqrt(area / n), length / (8.0 * n), span / kMostCellsPerAxis, 1e-9}));
    }

    std::int64_t Column(double x) const { return static_cast<std::int64_t>(std::floor((x - lowX) / size)); }
    std::int64_t Row(double y) const { return static_cast<std::int64_t>(std::floor((y - lowY) / size)); }
    std::uint64_t Key(std::int64_t column, std::int64_t row) const
    {
        return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint64_t>(column);
    }
    std::uint64_t KeyOf(const Point& p) const { return Key(Column(p.x), Row(p.y)); }

    // The cells the edge passes through, walked along it (a long diagonal edge
    // is not filed in every cell of its box).
    template <class File>
    void Walk(const RingEdge& e, File file) const
    {
        std::int64_t column = Column(e.a.x), row = Row(e.a.y);
        const std::int64_t endColumn = Column(e.b.x), endRow = Row(e.b.y);
        const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
        const std::int64_t stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
        const auto next = [&](std::int64_t cell, std::int64_t step, double low, double from, double delta) {
            if (delta == 0)
                return HUGE_VAL;
            const double edge = low + static_cast<double>(cell + (step > 0 ? 1 : 0)) * size;
            return (edge - from) / delta;
        };
        file(Key(column, row));
        while (column != endColumn || row != endRow) {
            const double tx = column == endColumn ? HUGE_VAL : next(column, stepX, lowX, e.a.x, dx);
            const double ty = row == endRow ? HUGE_VAL : next(row, stepY, lowY, e.a.y, dy);
            if (tx <= ty)
                column += stepX;
            else
                row += stepY;
            file(Key(column, row));
        }
    }

private:
    double lowX, lowY, size;
};

// Edges filed by cell: pairs of a cell's key and an edge's index.
using FiledEdges = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Files every edge in the cells it passes and sorts the entries by cell, the
// cells of a row by column. Millions of edges take seconds: `poll` runs
// between pieces of the work (the sort is made of sorted runs merged).
template <class Poll>
FiledEdges FileEdges(const EdgeCells& cells, const std::vector<RingEdge>& edges, Poll poll)
{
    constexpr std::size_t kPerPoll = std::size_t(1) << 18;
    FiledEdges filed;
    filed.reserve(3 * edges.size());
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
        if (i % kPerPoll == kPerPoll - 1)
            poll();
        cells.Walk(edges[i], [&](std::uint64_t key) { filed.emplace_back(key, i); });
    }
    for (std::size_t from = 0; from < filed.size(); from += kPerPoll) {
        poll();
        std::sort(filed.begin() + static_cast<std::ptrdiff_t>(from),
                  filed.begin() + static_cast<std::ptrdiff_t>(std::min(filed.size(), from + kPerPoll)));
    }
    for (std::size_t run = kPerPoll; run < filed.size(); run *= 2)
        for (std::size_t from = 0; from + run < filed.size(); from += 2 * run) {
            poll();
            const auto begin = filed.begin() + static_cast<std::ptrdiff_t>(from);
            std::inplace_merge(begin, begin + static_cast<std::ptrdiff_t>(run),
                               filed.begin() + static_cast<std::ptrdiff_t>(std::min(filed.size(), from + 2 * run)));
        }
    return filed;
}

// The edges of closed rings (those of three points or more) filed in cells
// fitted to them.
struct FiledRings {
    std::vector<RingEdge> edges;
    EdgeCells cells{0, 0, 1};
    FiledEdges filed;
};

// Nothing where a point is no number, or fewer than two edges: nothing to
// file them in.
template <class Poll>
std::optional<FiledRings> FileRings(const std::vector<std::vector<Point>>& rings, Poll poll)
{
    FiledRings filing;
    std::size_t points = 0;
    for (const auto& ring : rings)
        points += ring.size();
    filing.edges.reserve(points);
    double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL, length = 0;
    constexpr std::size_t kPerPoll = std::size_t(1) << 16;
    std::size_t sincePoll = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        if ((sincePoll += ring.size() + 1) >= kPerPoll) {
            sincePoll = 0;
            poll();
        }
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % n];
            if (!std::isfinite(a.x) || !std::isfinite(a.y))
                return std::nullopt;
            filing.edges.push_back({a, b, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(n)});
            lowX = std::min(lowX, a.x);
            lowY = std::min(lowY, a.y);
            highX = std::max(highX, a.x);
            highY = std::max(highY, a.y);
            length += std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    if (filing.edges.size() < 2)
        return std::nullopt;
    poll();
    filing.cells = EdgeCells::Fit(lowX, lowY, highX, highY, length, filing.edges.size());
    filing.filed = FileEdges(filing.cells, filing.edges, poll);
    return filing;
}

}  // namespace bv::extrusion_detail
