#include "bv/CoverageRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

coverage_rows::coverage_rows(double originX, double originY, int width, int height, double cellSize, double level)
    : width(std::max(width, 0)), height(std::max(height, 0)), level(level),
      rows(static_cast<std::size_t>(std::max(height, 0))), mergedSize(rows.size(), 0)
{
    frame.Init(originX, originY, 0, 0, cellSize, 0.0f);
}

void coverage_rows::Put(int i, int j, float z)
{
    if (i >= 0 && i < width && j >= 0 && j < height && z > level)
        Add(j, i, i);
}

void coverage_rows::PutSpan(int row, int first, int last, float z0, float z1, float t, float step)
{
    if (first > last)
        return;
    // The heights along the span stay within its ends up to the rounding of
    // the stepped parameter; well clear of the level the whole span counts
    // without looking at each cell.
    const double lowEnd = std::min(z0, z1);
    const double slack = 1e-3 * (std::fabs(double(z1) - z0) + std::fabs(double(z0)) + std::fabs(double(z1))) + 1e-3;
    if (lowEnd - slack > level) {
        Add(row, first, last);
        return;
    }
    for (int column = first; column <= last; ++column, t += step)
        Put(column, row, z0 + (z1 - z0) * t);
}

void coverage_rows::Add(int row, int first, int last)
{
    std::vector<run>& runs = rows[static_cast<std::size_t>(row)];
    runs.emplace_back(first, last);
    // Runs pile up unmerged until they double, which keeps a dense model's
    // rows short without sorting on every put.
    if (runs.size() > 2 * mergedSize[static_cast<std::size_t>(row)] + 64)
        Merge(row);
}

void coverage_rows::Merge(int row)
{
    std::vector<run>& runs = rows[static_cast<std::size_t>(row)];
    std::sort(runs.begin(), runs.end());
    std::size_t kept = 0;
    for (const run& r : runs) {
        if (kept > 0 && r.first <= runs[kept - 1].second + 1)
            runs[kept - 1].second = std::max(runs[kept - 1].second, r.second);
        else
            runs[kept++] = r;
    }
    runs.resize(kept);
    mergedSize[static_cast<std::size_t>(row)] = kept;
}

void coverage_rows::Finish()
{
    FinishRows(0, height);
}

void coverage_rows::FinishRows(int first, int end)
{
    for (int row = std::max(first, 0); row < std::min(end, height); ++row)
        Merge(row);
}

bool coverage_rows::IsInside(int i, int j) const
{
    if (i < 0 || i >= width || j < 0 || j >= height)
        return false;
    const std::vector<run>& runs = Runs(j);
    auto after = std::upper_bound(runs.begin(), runs.end(), i, [](int x, const run& r) { return x < r.first; });
    return after != runs.begin() && std::prev(after)->second >= i;
}
