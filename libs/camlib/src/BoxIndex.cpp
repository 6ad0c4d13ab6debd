#include "BoxIndex.h"

#include <algorithm>
#include <cmath>

namespace cam::pocketing {

namespace {

// Each level's cells are this many times as wide as the level's below.
constexpr double kLevelRatio = 4.0;
// Cell ranges are widened by this fraction of a cell, so that boxes whose overlap
// rests on the last bits of the centre-distance test still share a cell.
constexpr double kPad = 1e-6;
// Cell indices stay within this, far inside 32 bits a side of the key; boxes
// beyond share the outermost cells, which keeps every overlap.
constexpr double kMostCell = 1e9;

bool Finite(const BoundingBox& b)
{
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

std::uint64_t Key(std::int64_t x, std::int64_t y)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

}  // namespace

// Cells of the boxes' median size: a few large boxes, or one far away, leave
// the cells of the others as they are.
BoxIndex::BoxIndex(std::vector<BoundingBox> boxes) : boxes_(std::move(boxes)), seen_(boxes_.size(), 0)
{
    std::vector<double> sizes;
    for (const BoundingBox& b : boxes_)
        if (b.IsValid() && Finite(b)) {
            if (sizes.empty()) {
                originX_ = b.min.x;
                originY_ = b.min.y;
            }
            sizes.push_back(std::max(b.max.x - b.min.x, b.max.y - b.min.y));
        }
    if (!sizes.empty()) {
        auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
        std::nth_element(sizes.begin(), middle, sizes.end());
        cell_ = std::max({*middle, 1e-9, 1e-12 * (std::fabs(originX_) + std::fabs(originY_))});
    }
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        Insert(i);
}

BoxIndex::CellRange BoxIndex::RangeOf(const BoundingBox& box, double cell) const
{
    auto index = [cell](double v, double origin) {
        return static_cast<std::int64_t>(std::clamp(std::floor((v - origin) / cell), -kMostCell, kMostCell));
    };
    return {index(box.min.x - kPad * cell, originX_), index(box.min.y - kPad * cell, originY_),
            index(box.max.x + kPad * cell, originX_), index(box.max.y + kPad * cell, originY_)};
}

// Filed in the level whose cells are at least as wide as the box, so in four
// cells at most (a few more where it rests on a cell's edge).
void BoxIndex::Insert(std::size_t i)
{
    const BoundingBox& box = boxes_[i];
    const auto id = static_cast<std::uint32_t>(i);
    if (!box.IsValid() || !Finite(box)) {
        if (std::find(wide_.begin(), wide_.end(), id) == wide_.end())
            wide_.push_back(id);
        return;
    }
    const double size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    std::size_t level = 0;
    double cell = cell_;
    while (cell < size && std::isfinite(cell * kLevelRatio)) {
        cell *= kLevelRatio;
        ++level;
    }
    while (levels_.size() <= level)
        levels_.push_back({cell_ * std::pow(kLevelRatio, static_cast<double>(levels_.size())), {}, {}});
    Level& at = levels_[level];
    const CellRange r = RangeOf(box, at.cell);
    for (std::int64_t y = r.y0; y <= r.y1; ++y)
        for (std::int64_t x = r.x0; x <= r.x1; ++x) {
            std::vector<std::uint32_t>& list = at.cells[Key(x, y)];
            if (list.empty() || list.back() != id)
                list.push_back(id);
        }
    at.all.push_back(id);
}

void BoxIndex::Grow(std::size_t i, const BoundingBox& box)
{
    boxes_[i] = box;
    // Where it was filed before lies inside the new box; a box met twice is
    // counted once.
    Insert(i);
}

std::vector<std::size_t> BoxIndex::Overlapping(const BoundingBox& query) const
{
    std::vector<std::size_t> found;
    if (!query.IsValid() || !Finite(query)) {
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
    for (const Level& level : levels_) {
        if (level.all.empty())
            continue;
        const CellRange r = RangeOf(query, level.cell);
        // A query wider than many of a level's cells reads the level's boxes
        // instead, whichever is fewer.
        const double cells = (static_cast<double>(r.x1 - r.x0) + 1) * (static_cast<double>(r.y1 - r.y0) + 1);
        if (cells > static_cast<double>(level.all.size())) {
            for (std::uint32_t id : level.all)
                visit(id);
            continue;
        }
        for (std::int64_t y = r.y0; y <= r.y1; ++y)
            for (std::int64_t x = r.x0; x <= r.x1; ++x) {
                const auto cell = level.cells.find(Key(x, y));
                if (cell != level.cells.end())
                    for (std::uint32_t id : cell->second)
                        visit(id);
            }
    }
    for (std::uint32_t id : wide_)
        visit(id);
    std::sort(found.begin(), found.end());
    return found;
}

std::size_t BoxIndex::MostInOneCell() const
{
    std::size_t most = 0;
    for (const Level& level : levels_)
        for (const auto& [key, list] : level.cells)
            most = std::max(most, list.size());
    return most;
}

}  // namespace cam::pocketing
