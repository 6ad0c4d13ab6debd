#include "DelaunayLocateHints.h"

#include <algorithm>
#include <cmath>

std::size_t DelaunayLocateHints::CellOf(double x, double y) const
{
    // Sites beyond the grid's extent fall into its border cells.
    const double fx = std::clamp((x - gx_) * scale_, 0.0, cols_ - 1.0);
    const double fy = std::clamp((y - gy_) * scale_, 0.0, rows_ - 1.0);
    return static_cast<std::size_t>(fy) * cols_ + static_cast<std::size_t>(fx);
}

quadedge::DirectedEdge* DelaunayLocateHints::Near(double x, double y) const
{
    if (cells_.empty() || !std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    const std::size_t c = CellOf(x, y);
    if (cells_[c])
        return cells_[c];
    const int cx = static_cast<int>(c % cols_), cy = static_cast<int>(c / cols_);
    for (int r = 1; r <= 2; ++r)
        for (int j = std::max(0, cy - r); j <= std::min(rows_ - 1, cy + r); ++j)
            for (int i = std::max(0, cx - r); i <= std::min(cols_ - 1, cx + r); ++i)
                if (auto* e = cells_[static_cast<std::size_t>(j) * cols_ + i])
                    return e;
    return nullptr;
}

void DelaunayLocateHints::Add(double x, double y, quadedge::DirectedEdge* edge)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (sites_.empty()) {
        xmin_ = xmax_ = x;
        ymin_ = ymax_ = y;
    } else {
        xmin_ = std::min(xmin_, x);
        xmax_ = std::max(xmax_, x);
        ymin_ = std::min(ymin_, y);
        ymax_ = std::max(ymax_, y);
    }
    sites_.push_back({x, y, edge});
    if (sites_.size() >= nextRebuild_) {
        nextRebuild_ *= 2;
        Rebuild();
    } else if (!cells_.empty()) {
        cells_[CellOf(x, y)] = edge;
    }
}

// About two sites a cell over the extent seen so far, widened by half on each
// side for sites still to come outside it (a relief's worst samples, a growing
// spiral); rebuilt each time the number of sites doubles, so the work stays
// linear in the sites.
void DelaunayLocateHints::Rebuild()
{
    const double w0 = std::max(xmax_ - xmin_, 1e-9), h0 = std::max(ymax_ - ymin_, 1e-9);
    const double w = 2 * w0, h = 2 * h0;
    const double cellsWanted = std::max(1.0, 2.0 * sites_.size());
    scale_ = std::sqrt(cellsWanted / (w * h));
    cols_ = static_cast<int>(std::clamp(std::ceil(w * scale_), 1.0, 4096.0));
    rows_ = static_cast<int>(std::clamp(std::ceil(h * scale_), 1.0, 4096.0));
    scale_ = std::min(cols_ / w, rows_ / h);
    gx_ = xmin_ - w0 / 2;
    gy_ = ymin_ - h0 / 2;
    cells_.assign(static_cast<std::size_t>(cols_) * rows_, nullptr);
    for (const Site& s : sites_)
        cells_[CellOf(s.x, s.y)] = s.edge;
}
