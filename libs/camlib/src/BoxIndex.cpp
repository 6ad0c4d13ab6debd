#include "BoxIndex.h"

#include <algorithm>
#include <cmath>

namespace cam::pocketing {

namespace {

// A box spanning more cells than this is checked on every query instead.
constexpr int kMaxCellsPerBox = 64;
// Cells per box at most, on average, so the grid stays linear in the box count.
constexpr double kCellsPerBox = 4.0;
// Cell ranges are widened by this fraction of a cell, so that boxes whose overlap
// rests on the last bits of the centre-distance test still share a cell.
constexpr double kPad = 1e-6;

bool Finite(const BoundingBox& b)
{
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

}  // namespace

BoxIndex::BoxIndex(std::vector<BoundingBox> boxes) : boxes_(std::move(boxes)), seen_(boxes_.size(), 0)
{
    BoundingBox extent;
    double width = 0, height = 0;
    std::size_t counted = 0;
    for (const BoundingBox& b : boxes_) {
        if (!b.IsValid() || !Finite(b))
            continue;
        extent.Extend(b);
        width += b.max.x - b.min.x;
        height += b.max.y - b.min.y;
        ++counted;
    }
    if (counted > 0) {
        const double spanX = extent.max.x - extent.min.x, spanY = extent.max.y - extent.min.y;
        cell_ = std::max({width / counted, height / counted, 1e-9});
        // Enough cells for the boxes, never so many that the grid outgrows them.
        const double limit = kCellsPerBox * static_cast<double>(counted) + 16;
        while ((spanX / cell_ + 1) * (spanY / cell_ + 1) > limit)
            cell_ *= 2;
        originX_ = extent.min.x;
        originY_ = extent.min.y;
        columns_ = static_cast<int>(spanX / cell_) + 1;
        rows_ = static_cast<int>(spanY / cell_) + 1;
    }
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        Insert(i);
}

bool BoxIndex::RangeOf(const BoundingBox& box, CellRange& range) const
{
    if (!box.IsValid() || !Finite(box))
        return false;
    auto index = [this](double v, double origin, int count) {
        const double cell = std::clamp(std::floor((v - origin) / cell_), 0.0, static_cast<double>(count - 1));
        return static_cast<int>(cell);
    };
    range.x0 = index(box.min.x - kPad * cell_, originX_, columns_);
    range.x1 = index(box.max.x + kPad * cell_, originX_, columns_);
    range.y0 = index(box.min.y - kPad * cell_, originY_, rows_);
    range.y1 = index(box.max.y + kPad * cell_, originY_, rows_);
    return true;
}

void BoxIndex::Insert(std::size_t i)
{
    CellRange r{};
    const auto id = static_cast<std::uint32_t>(i);
    if (!RangeOf(boxes_[i], r) || (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCellsPerBox) {
        if (std::find(wide_.begin(), wide_.end(), id) == wide_.end())
            wide_.push_back(id);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            std::vector<std::uint32_t>& cell = cells_[static_cast<std::size_t>(y) * columns_ + x];
            if (cell.empty() || cell.back() != id)
                cell.push_back(id);
        }
}

void BoxIndex::Grow(std::size_t i, const BoundingBox& box)
{
    boxes_[i] = box;
    // The old cells lie inside the new range; a box met twice is counted once.
    Insert(i);
}

std::vector<std::size_t> BoxIndex::Overlapping(const BoundingBox& query) const
{
    std::vector<std::size_t> found;
    CellRange r{};
    if (!RangeOf(query, r)) {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (boxes_[i].IntersectsXY(query))
                found.push_back(i);
        return found;
    }
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto visit = [&](std::uint32_t id) {
        if (seen_[id] == stamp_)
            return;
        seen_[id] = stamp_;
        if (boxes_[id].IntersectsXY(query))
            found.push_back(id);
    };
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            for (std::uint32_t id : cells_[static_cast<std::size_t>(y) * columns_ + x])
                visit(id);
    for (std::uint32_t id : wide_)
        visit(id);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace cam::pocketing
