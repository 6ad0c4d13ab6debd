#pragma once
// Hashed grids over XY boxes that answer which boxes overlap a given one, so
// that the pairwise phases of outline nesting test only nearby pairs. Each box
// is filed in the grid whose cells are about its size (cells of a typical
// box, and four, sixteen... times that), so a box far from the others or
// larger than them changes nothing for the rest. Answers are exactly the
// boxes for which BoundingBox::IntersectsXY holds, in ascending index order,
// as a loop over all of them would find them.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bv/BoundingBox.h"

namespace cam::pocketing {

class BoxIndex {
public:
    explicit BoxIndex(std::vector<BoundingBox> boxes);

    // Box i has grown to `box` (which contains its old box).
    void Grow(std::size_t i, const BoundingBox& box);
    const BoundingBox& Box(std::size_t i) const { return boxes_[i]; }

    // Every index whose box overlaps the query in X and Y, ascending.
    std::vector<std::size_t> Overlapping(const BoundingBox& query) const;

    // The most boxes filed in one cell.
    std::size_t MostInOneCell() const;

private:
    struct CellRange {
        std::int64_t x0, y0, x1, y1;
    };
    struct Level {
        double cell = 1;
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
        std::vector<std::uint32_t> all;  // every box filed here, for queries wider than its cells
    };
    CellRange RangeOf(const BoundingBox& box, double cell) const;
    void Insert(std::size_t i);

    std::vector<BoundingBox> boxes_;
    double originX_ = 0, originY_ = 0, cell_ = 1;
    std::vector<Level> levels_;
    std::vector<std::uint32_t> wide_;  // boxes that are not finite: always candidates
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
};

}  // namespace cam::pocketing
