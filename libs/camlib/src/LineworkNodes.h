#pragma once
// The joining's nodes: ends closer than the tolerance are one node, found
// through a map of the cells in use, so that memory and time follow the
// points whatever the drawing's extent.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bv/Polyline.h"
#include "bv/progress.h"

namespace linework {

constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

inline void PollLinework(const std::shared_ptr<bv::progress>& progress, std::size_t i)
{
    if (progress && i % 1024 == 0)
        progress->CheckCancel();
}

// Cell numbers saturate far beyond any drawing's reach, so that a point at the
// largest coordinate a file may hold still has a cell; the exact tests decide.
inline std::int64_t LineworkCell(double v, double size)
{
    constexpr double kOutermost = 4e18;
    const double q = std::floor(v / size);
    if (!(q > -kOutermost))
        return static_cast<std::int64_t>(-kOutermost);
    return static_cast<std::int64_t>(std::min(q, kOutermost));
}

inline std::uint64_t LineworkCellKey(std::int64_t x, std::int64_t y)
{
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
}

// Points filed by cell in one sorted list, with a map of the cells in use:
// its memory is what it holds, whatever the drawing's extent.
class LineworkCells {
public:
    explicit LineworkCells(double size) : cell(size) {}
    double Size() const { return cell; }
    void Add(const Point& p, std::uint32_t id)
    {
        entries.emplace_back(LineworkCellKey(LineworkCell(p.x, cell), LineworkCell(p.y, cell)), id);
    }
    void Seal()
    {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        runs.reserve(entries.size() / 2 + 1);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (i == 0 || entries[i].first != entries[i - 1].first)
                runs.emplace(entries[i].first, i);
    }
    // Every id filed in the cells around the point's (radius cells each way).
    template <class Visit>
    void Near(const Point& p, int radius, Visit visit) const
    {
        const std::int64_t cx = LineworkCell(p.x, cell), cy = LineworkCell(p.y, cell);
        for (std::int64_t dx = -radius; dx <= radius; ++dx)
            for (std::int64_t dy = -radius; dy <= radius; ++dy) {
                const std::uint64_t key = LineworkCellKey(cx + dx, cy + dy);
                const auto run = runs.find(key);
                if (run == runs.end())
                    continue;
                for (std::size_t i = run->second; i < entries.size() && entries[i].first == key; ++i)
                    visit(entries[i].second);
            }
    }

private:
    double cell;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    // Where each cell's entries begin.
    std::unordered_map<std::uint64_t, std::size_t> runs;
};

// Nodes: points closer than the tolerance to a node are that node. The grid
// is a map of the cells in use, filled as nodes are made.
class LineworkNodes {
public:
    explicit LineworkNodes(double tolerance) : tol(tolerance) {}

    std::uint32_t Find(const Point& p)
    {
        const std::int64_t cx = LineworkCell(p.x, tol), cy = LineworkCell(p.y, tol);
        std::uint32_t best = kNoNode;
        double bestD = tol * tol;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = head.find(LineworkCellKey(cx + dx, cy + dy));
                if (it == head.end())
                    continue;
                for (std::uint32_t n = it->second; n != kNoNode; n = next[n]) {
                    const double d = pos[n].DistanceXYSquared(p);
                    if (d < bestD) {
                        bestD = d;
                        best = n;
                    }
                }
            }
        if (best != kNoNode)
            return best;
        const auto id = static_cast<std::uint32_t>(pos.size());
        pos.push_back(p);
        auto [it, added] = head.try_emplace(LineworkCellKey(cx, cy), id);
        next.push_back(added ? kNoNode : it->second);
        it->second = id;
        return id;
    }
    std::vector<Point> pos;

private:
    double tol;
    std::unordered_map<std::uint64_t, std::uint32_t> head;
    std::vector<std::uint32_t> next;
};

// How many steps a segment is looked at in, each at most half a cell: the
// cells are a typical segment's length, so the steps of all segments add up
// to about twice their count. A length no number can hold is one step.
inline std::size_t SampleSteps(double length, double cell)
{
    const double steps = length / (cell / 2);
    return std::isfinite(steps) ? static_cast<std::size_t>(std::min(steps, 1e15)) + 1 : 1;
}

// Cells of a typical segment's length (the median: a stray line to the far
// end of the drawing changes nothing for the rest), never under four
// tolerances.
inline double CellSizeOf(std::vector<double> lengths, double tol)
{
    if (lengths.empty())
        return 4 * tol;
    auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    return std::isfinite(*middle) ? std::max(4 * tol, *middle) : 1e300;
}

}  // namespace linework
