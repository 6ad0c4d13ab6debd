#pragma once
// Ranks filed by the XY cells of a box's two corners, so that the boxes whose
// corners both lie within a tolerance of a box's (in x and in y) are found
// among a few groups around them, in rank order, instead of by a scan of every
// box in a strip: boxes that start in one line (slot ends lined up, a
// drawing's left edge) share a strip but hardly ever a cell, and boxes that
// all start at one point (edges meeting at one corner of a mesh) differ in
// where they end.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "bv/Point.h"

namespace bv::detail {

class NearCornerRanks {
public:
    // Cells twice the tolerance wide: two corners within the tolerance, their
    // quotients rounded, are never more than one cell apart. With no
    // tolerance only equal corners are near, and any width finds them.
    explicit NearCornerRanks(double tolerance) : cell_(tolerance > 0.0 ? 2.0 * tolerance : 1.0) {}

    // Ranks must be added in ascending order, all before the first Offer. A
    // box with a corner that is no number is near nothing.
    void Add(const Point& low, const Point& high, uint32_t rank)
    {
        Entry e;
        if (CellOf(low, e.low) && CellOf(high, e.high)) {
            e.rank = rank;
            entries_.push_back(e);
        }
        built_ = false;
    }

    // Offers `take` every rank filed near the box (low, high), in ascending
    // rank, until it returns true (then true). A rank for which `gone` holds
    // is never offered and, once met at the front of its group, never looked
    // at again.
    template <class Gone, class Take>
    bool Offer(const Point& low, const Point& high, Gone gone, Take take)
    {
        if (!built_)
            Build();
        Cell lowCell, highCell;
        if (!CellOf(low, lowCell) || !CellOf(high, highCell))
            return false;
        open_.clear();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const Slot* slot = Find(Cell{lowCell.x + dx, lowCell.y + dy});
                if (slot)
                    GroupsNear(slot->first, slot->end, highCell);
            }
        for (Open& o : open_) {
            Group& g = groups_[o.group];
            while (g.front < g.end && gone(entries_[g.front].rank))
                ++g.front;
            o.at = g.front;
        }
        for (;;) {
            std::size_t best = open_.size();
            for (std::size_t k = 0; k < open_.size(); ++k)
                if (open_[k].at < groups_[open_[k].group].end &&
                    (best == open_.size() || entries_[open_[k].at].rank < entries_[open_[best].at].rank))
                    best = k;
            if (best == open_.size())
                return false;
            const uint32_t rank = entries_[open_[best].at++].rank;
            if (!gone(rank) && take(rank))
                return true;
        }
    }

private:
    struct Cell {
        std::int64_t x = 0, y = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
        bool operator<(const Cell& o) const { return x < o.x || (x == o.x && y < o.y); }
    };
    struct Entry {
        Cell low, high;
        uint32_t rank = 0;
    };
    // A run of entries with both cells alike, in ascending rank.
    struct Group {
        uint32_t front, end;
        Cell high;
    };
    // The groups of one cell of the low corner: [first, end) of groups_, by
    // their high cell.
    struct Slot {
        Cell low;
        uint32_t first = 0, end = 0;
    };
    struct Open {
        uint32_t group, at;
    };

    // Cells run to 4e15, far below 2^63 and where a double still tells
    // neighbouring cells apart; corners beyond share the last cell.
    static constexpr double kMostCells = 4e15;

    bool CellOf(const Point& p, Cell& cell) const
    {
        const double fx = std::floor(p.x / cell_), fy = std::floor(p.y / cell_);
        if (std::isnan(fx) || std::isnan(fy))
            return false;
        cell.x = static_cast<std::int64_t>(std::clamp(fx, -kMostCells, kMostCells));
        cell.y = static_cast<std::int64_t>(std::clamp(fy, -kMostCells, kMostCells));
        return true;
    }

    static std::size_t Hash(const Cell& c)
    {
        // In unsigned arithmetic, where the products may wrap.
        std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    const Slot* Find(const Cell& low) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = Hash(low) & mask;; s = (s + 1) & mask) {
            if (slots_[s].first == slots_[s].end)
                return nullptr;
            if (slots_[s].low == low)
                return &slots_[s];
        }
    }

    // The groups among [first, end) whose high cell is next to `high`.
    void GroupsNear(uint32_t first, uint32_t end, const Cell& high)
    {
        const auto near = [&](const Group& g) {
            return g.high.x >= high.x - 1 && g.high.x <= high.x + 1 && g.high.y >= high.y - 1 && g.high.y <= high.y + 1;
        };
        constexpr uint32_t kFewGroups = 16;
        if (end - first <= kFewGroups) {
            for (uint32_t g = first; g < end; ++g)
                if (near(groups_[g]))
                    open_.push_back({g, 0});
            return;
        }
        const auto begin = groups_.begin() + first, stop = groups_.begin() + end;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            auto g = std::lower_bound(begin, stop, Cell{high.x + dx, high.y - 1},
                                      [](const Group& a, const Cell& c) { return a.high < c; });
            for (; g != stop && g->high.x == high.x + dx && g->high.y <= high.y + 1; ++g)
                open_.push_back({static_cast<uint32_t>(g - groups_.begin()), 0});
        }
    }

    void Build()
    {
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.low.x, a.low.y, a.high.x, a.high.y) < std::tie(b.low.x, b.low.y, b.high.x, b.high.y);
        });
        groups_.clear();
        std::size_t lowCells = 0;
        for (std::size_t k = 0; k < entries_.size(); ++k)
            if (k == 0 || !(entries_[k].low == entries_[k - 1].low && entries_[k].high == entries_[k - 1].high)) {
                if (!groups_.empty())
                    groups_.back().end = static_cast<uint32_t>(k);
                groups_.push_back({static_cast<uint32_t>(k), 0, entries_[k].high});
                lowCells += k == 0 || !(entries_[k].low == entries_[k - 1].low);
            }
        if (!groups_.empty())
            groups_.back().end = static_cast<uint32_t>(entries_.size());
        std::size_t size = 16;
        while (size < 2 * lowCells)
            size *= 2;
        slots_.assign(size, Slot{});
        for (std::size_t g = 0; g < groups_.size();) {
            const Cell low = entries_[groups_[g].front].low;
            std::size_t end = g + 1;
            while (end < groups_.size() && entries_[groups_[end].front].low == low)
                ++end;
            std::size_t s = Hash(low) & (size - 1);
            while (slots_[s].first != slots_[s].end)
                s = (s + 1) & (size - 1);
            slots_[s] = {low, static_cast<uint32_t>(g), static_cast<uint32_t>(end)};
            g = end;
        }
        built_ = true;
    }

    double cell_;
    std::vector<Entry> entries_;
    std::vector<Group> groups_;
    std::vector<Slot> slots_;
    std::vector<Open> open_;
    bool built_ = false;
};

}  // namespace bv::detail
