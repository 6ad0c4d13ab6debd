#pragma once
// A uniform grid over XY boxes that answers which boxes overlap a given one, so
// that the pairwise phases of outline nesting test only nearby pairs. Answers are
// exactly the boxes for which BoundingBox::IntersectsXY holds, in ascending index
// order, as a loop over all of them would find them.

#include <cstddef>
#include <cstdint>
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

private:
    struct CellRange {
        int x0, y0, x1, y1;
    };
    bool RangeOf(const BoundingBox& box, CellRange& range) const;
    void Insert(std::size_t i);

    std::vector<BoundingBox> boxes_;
    double originX_ = 0, originY_ = 0, cell_ = 1;
    int columns_ = 1, rows_ = 1;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> wide_;  // boxes over too many cells, or not finite: always candidates
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
};

}  // namespace cam::pocketing
