#include "PendingStartIndex.h"

#include <algorithm>
#include <cmath>

PendingStartIndex::PendingStartIndex(const std::vector<Point>& starts)
    : starts_(starts), alive_(starts.size(), 1), remaining_(static_cast<int>(starts.size()))
{
    if (starts.empty())
        return;
    double x1 = starts[0].x, y1 = starts[0].y;
    x0_ = x1;
    y0_ = y1;
    for (const Point& s : starts) {
        x0_ = std::min(x0_, s.x);
        y0_ = std::min(y0_, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    const double n = static_cast<double>(starts.size());
    const double w = x1 - x0_, h = y1 - y0_;
    // About four starts per cell, also for starts on one line.
    size_ = std::max({2.0 * std::sqrt(w * h / n), 4.0 * std::max(w, h) / n, 1e-9});
    nx_ = std::max(1, std::min(static_cast<int>(w / size_) + 1, static_cast<int>(n) + 1));
    ny_ = std::max(1, std::min(static_cast<int>(h / size_) + 1, static_cast<int>(n) + 1));
    size_ = std::max(size_, std::max(w / nx_, h / ny_) * (1.0 + 1e-12));
    cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
    for (std::size_t i = 0; i < starts.size(); ++i)
        cells_[static_cast<std::size_t>(CellY(starts[i].y)) * static_cast<std::size_t>(nx_) +
               static_cast<std::size_t>(CellX(starts[i].x))]
            .push_back(static_cast<int>(i));
}

int PendingStartIndex::CellX(double x) const
{
    const double c = std::floor((x - x0_) / size_);
    return c < 0.0 ? 0 : (c >= nx_ ? nx_ - 1 : static_cast<int>(c));
}

int PendingStartIndex::CellY(double y) const
{
    const double c = std::floor((y - y0_) / size_);
    return c < 0.0 ? 0 : (c >= ny_ ? ny_ - 1 : static_cast<int>(c));
}

void PendingStartIndex::ScanCell(int cx, int cy, const Point& p, int& best, double& bestDistance) const
{
    for (int i : cells_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(cx)]) {
        if (!alive_[static_cast<std::size_t>(i)])
            continue;
        const double d = p.DistanceSquared(starts_[static_cast<std::size_t>(i)]);
        if (best < 0 || d < bestDistance || (d == bestDistance && i < best)) {
            best = i;
            bestDistance = d;
        }
    }
}

int PendingStartIndex::Nearest(const Point& p, double& distance) const
{
    int best = -1;
    double bestDistance = 0.0;
    if (remaining_ == 0)
        return -1;
    const int cx = CellX(p.x), cy = CellY(p.y);
    const int rings = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy});
    for (int k = 0; k <= rings; ++k) {
        for (int j = cy - k; j <= cy + k; ++j) {
            if (j < 0 || j >= ny_)
                continue;
            const bool edgeRow = j == cy - k || j == cy + k;
            for (int i = cx - k; i <= cx + k; i += (edgeRow ? 1 : 2 * k)) {
                if (i >= 0 && i < nx_)
                    ScanCell(i, j, p, best, bestDistance);
                if (k == 0)
                    break;
            }
        }
        if (best < 0)
            continue;
        // Every start not yet seen lies outside the block of cells scanned;
        // stop once that block's edge is farther than the best (a start at
        // an equal distance might still have a lower index).
        const double bx0 = x0_ + (cx - k) * size_, bx1 = x0_ + (cx + k + 1) * size_;
        const double by0 = y0_ + (cy - k) * size_, by1 = y0_ + (cy + k + 1) * size_;
        double margin = std::min({p.x - bx0, bx1 - p.x, p.y - by0, by1 - p.y});
        margin -= size_ * 1e-6;
        if (margin > 0.0 && margin * margin > bestDistance)
            break;
    }
    distance = bestDistance;
    return best;
}

void PendingStartIndex::Remove(int i)
{
    if (alive_[static_cast<std::size_t>(i)]) {
        alive_[static_cast<std::size_t>(i)] = 0;
        --remaining_;
    }
}
