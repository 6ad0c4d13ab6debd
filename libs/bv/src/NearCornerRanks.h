#pragma once
// Ranks filed by the XY cell of a box corner, so that the boxes whose corner
// lies within a tolerance of a point (in x and in y) are found among those of
// the nine cells around it, in rank order, instead of by a scan of every box
// in a strip: boxes that start in one line (slot ends lined up, a drawing's
// left edge) share a strip but hardly ever a cell.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bv/Point.h"

namespace bv::detail {

class NearCornerRanks {
public:
    // Cells twice the tolerance wide: two corners within the tolerance, their
    // quotients rounded, are never more than one cell apart.
    explicit NearCornerRanks(double tolerance) : cell_(2.0 * tolerance) {}

    // Ranks must be added in ascending order.
    void Add(const Point& corner, uint32_t rank)
    {
        std::int64_t x = 0, y = 0;
        if (CellOf(corner, kMostCells / 2, x, y))
            cells_[Key{x, y}].ranks.push_back(rank);
        else
            far_.ranks.push_back(rank);
    }

    // Offers `take` every rank filed near p, in ascending rank, until it
    // returns true (then true). A rank for which `gone` holds is never offered
    // and, once met at the front of its cell, never looked at again.
    template <class Gone, class Take>
    bool Offer(const Point& p, Gone gone, Take take)
    {
        List* lists[10];
        std::size_t at[10];
        int n = 0;
        std::int64_t x = 0, y = 0;
        if (CellOf(p, kMostCells, x, y)) {
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const auto found = cells_.find(Key{x + dx, y + dy});
                    if (found != cells_.end())
                        lists[n++] = &found->second;
                }
        }
        // Corners are filed in cells only well inside the range of cells, so
        // that a point too far out for a cell is near none that are.
        lists[n++] = &far_;
        for (int k = 0; k < n; ++k) {
            List& list = *lists[k];
            while (list.front < list.ranks.size() && gone(list.ranks[list.front]))
                ++list.front;
            at[k] = list.front;
        }
        for (;;) {
            int best = -1;
            for (int k = 0; k < n; ++k)
                if (at[k] < lists[k]->ranks.size() &&
                    (best < 0 || lists[k]->ranks[at[k]] < lists[best]->ranks[at[best]]))
                    best = k;
            if (best < 0)
                return false;
            const uint32_t rank = lists[best]->ranks[at[best]++];
            if (!gone(rank) && take(rank))
                return true;
        }
    }

private:
    struct Key {
        std::int64_t x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            // In unsigned arithmetic, where the products may wrap: cells run to 4e15.
            const auto x = static_cast<std::uint64_t>(k.x), y = static_cast<std::uint64_t>(k.y);
            return std::hash<std::uint64_t>()(x * 73856093u ^ y * 19349663u);
        }
    };
    struct List {
        std::vector<uint32_t> ranks;
        std::size_t front = 0;
    };

    // Far below 2^63, and where a double still tells neighbouring cells apart.
    static constexpr double kMostCells = 4e15;

    bool CellOf(const Point& p, double most, std::int64_t& x, std::int64_t& y) const
    {
        const double fx = std::floor(p.x / cell_), fy = std::floor(p.y / cell_);
        if (!(cell_ > 0.0) || !(std::fabs(fx) < most) || !(std::fabs(fy) < most))
            return false;
        x = static_cast<std::int64_t>(fx);
        y = static_cast<std::int64_t>(fy);
        return true;
    }

    double cell_;
    std::unordered_map<Key, List, KeyHash> cells_;
    List far_;
};

}  // namespace bv::detail
