#pragma once
// The segments of a path filed in square cells of the XY plane, so that the
// segments that may lie within a reach of a point are found among those of
// the point's cell and its eight neighbours, not among all of them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bv::polyline_detail {

template <class P>
class SegmentCells {
public:
    // Files the segments (i - 1, i) of the path for points within `reach` of
    // them. The cells are at least the reach wide, and wider for a long path,
    // so that a path of n points is filed in some 5 n entries however long its
    // segments are. False (nothing filed) for a path of fewer than two points,
    // with a coordinate that is no number, or too far out for cells this size.
    bool Build(const std::vector<P>& points, double reach)
    {
        entries.clear();
        if (points.size() < 2 || points.size() > UINT32_MAX || !(reach > 0.0) || !std::isfinite(reach))
            return false;
        double length = 0.0;
        lowX = highX = points[0].x;
        lowY = highY = points[0].y;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const P& p = points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
            lowX = std::min<double>(lowX, p.x);
            highX = std::max<double>(highX, p.x);
            lowY = std::min<double>(lowY, p.y);
            highY = std::max<double>(highY, p.y);
            if (i > 0)
                length += std::hypot(double(p.x) - points[i - 1].x, double(p.y) - points[i - 1].y);
        }
        // A little wider than the reach: a point within the reach of a segment
        // then lies at most one cell from it after rounding.
        size = std::max(reach, length / (4.0 * static_cast<double>(points.size()))) * 1.01;
        const double span = std::max(highX - lowX, highY - lowY) / size;
        if (!std::isfinite(size) || !(span < kMostCells))
            return false;
        columns = static_cast<std::int64_t>(span) + 3;
        for (std::size_t i = 1; i < points.size(); ++i)
            FileSegment(points[i - 1], points[i], static_cast<std::uint32_t>(i));
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        return true;
    }

    // Calls visit(i) for every segment (i - 1, i) filed in the cells around
    // p: among them every segment within the reach of p, and perhaps others.
    template <class Visit>
    void Near(const P& p, Visit visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        const double fx = std::floor((p.x - lowX) / size), fy = std::floor((p.y - lowY) / size);
        // Beyond the cells' span by more than a cell, nothing is near.
        if (fx < -1.0 || fy < -1.0 || fx > static_cast<double>(columns) || fy > static_cast<double>(columns))
            return;
        const auto x = static_cast<std::int64_t>(fx), y = static_cast<std::int64_t>(fy);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const std::uint64_t key = Key(x + dx, y + dy);
                auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, std::uint32_t(0)));
                for (; it != entries.end() && it->first == key; ++it)
                    visit(static_cast<std::size_t>(it->second));
            }
    }

private:
    static constexpr double kMostCells = 1e9;

    std::uint64_t Key(std::int64_t x, std::int64_t y) const
    {
        // Shifted so that the neighbours of the edge cells stay apart and positive.
        return static_cast<std::uint64_t>(x + 2) * static_cast<std::uint64_t>(columns + 4) +
               static_cast<std::uint64_t>(y + 2);
    }

    std::int64_t Cell(double v, double low) const { return static_cast<std::int64_t>(std::floor((v - low) / size)); }

    // The segment in pieces no longer than a cell, each filed in the cells of
    // its box: a long diagonal segment touches cells along its way, not all the
    // cells of its box.
    void FileSegment(const P& a, const P& b, std::uint32_t index)
    {
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const double length = std::hypot(bx - ax, by - ay);
        const auto pieces = static_cast<std::int64_t>(std::ceil(length / size)) + 1;
        double px = ax, py = ay;
        for (std::int64_t k = 1; k <= pieces; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(pieces);
            const double qx = k == pieces ? bx : ax + (bx - ax) * t, qy = k == pieces ? by : ay + (by - ay) * t;
            const std::int64_t x0 = Cell(std::min(px, qx), lowX), x1 = Cell(std::max(px, qx), lowX);
            const std::int64_t y0 = Cell(std::min(py, qy), lowY), y1 = Cell(std::max(py, qy), lowY);
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    entries.emplace_back(Key(x, y), index);
            px = qx;
            py = qy;
        }
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    double lowX = 0.0, highX = 0.0, lowY = 0.0, highY = 0.0;
    double size = 1.0;
    std::int64_t columns = 0;
};

}  // namespace bv::polyline_detail
