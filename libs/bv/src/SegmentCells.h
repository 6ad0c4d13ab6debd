#pragma once
// The segments of a path filed in square cells of the XY plane, so that the
// segments that may lie within a reach of a point are found among those of
// the few cells around the point, not among all of them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bv::polyline_detail {

template <class P>
class SegmentCells {
public:
    // Files the segments (i - 1, i) of the path for points within `reach` of
    // them. The cells are at least the reach wide, and wider for a long path,
    // so that a path of n points is filed in some 5 n entries however long its
    // segments are. A segment with an end that is no number is near nothing and
    // is not filed. False (nothing filed) for a path of fewer than two points,
    // with no number among its points at all, or too far out for cells this size.
    bool Build(const std::vector<P>& points, double reach)
    {
        entries.clear();
        ranges.clear();
        if (points.size() < 2 || points.size() > UINT32_MAX || !(reach > 0.0) || !std::isfinite(reach))
            return false;
        double length = 0.0;
        lowX = lowY = HUGE_VAL;
        highX = highY = -HUGE_VAL;
        std::size_t finite = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const P& p = points[i];
            if (!Finite(p))
                continue;
            ++finite;
            lowX = std::min<double>(lowX, p.x);
            highX = std::max<double>(highX, p.x);
            lowY = std::min<double>(lowY, p.y);
            highY = std::max<double>(highY, p.y);
            if (i > 0 && Finite(points[i - 1]))
                length += std::hypot(double(p.x) - points[i - 1].x, double(p.y) - points[i - 1].y);
        }
        if (finite == 0)
            return false;
        // A little wider than the reach, so that the square of the reach
        // around a point, widened for rounding, touches at most two by two.
        this->reach = reach;
        size = std::max(reach, length / (4.0 * static_cast<double>(points.size()))) * 1.03;
        const double span = std::max(highX - lowX, highY - lowY) / size;
        if (!std::isfinite(size) || !(span < kMostCells))
            return false;
        columns = static_cast<std::int64_t>(span) + 3;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (Finite(points[i - 1]) && Finite(points[i]))
                FileSegment(points[i - 1], points[i], static_cast<std::uint32_t>(i));
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        if (entries.size() > UINT32_MAX) {
            entries.clear();
            return false;
        }
        ranges.reserve(entries.size());
        for (std::size_t k = 0; k < entries.size();) {
            std::size_t end = k + 1;
            while (end < entries.size() && entries[end].first == entries[k].first)
                ++end;
            ranges.emplace(entries[k].first, std::make_pair(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(end)));
            k = end;
        }
        return true;
    }

    // Calls visit(i) for every segment (i - 1, i) filed in the cells the
    // square of the reach around p touches (at most two by two, the cells
    // being wider than the reach): among them every segment within the reach
    // of p, and perhaps others.
    template <class Visit>
    void Near(const P& p, Visit visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        const double margin = reach * 1.01;
        const double x0 = std::floor((p.x - margin - lowX) / size), x1 = std::floor((p.x + margin - lowX) / size);
        const double y0 = std::floor((p.y - margin - lowY) / size), y1 = std::floor((p.y + margin - lowY) / size);
        // Beyond the cells' span, nothing is near.
        const double last = static_cast<double>(columns);
        if (x1 < 0.0 || y1 < 0.0 || x0 > last || y0 > last)
            return;
        for (double x = std::max(x0, 0.0); x <= std::min(x1, last); ++x)
            for (double y = std::max(y0, 0.0); y <= std::min(y1, last); ++y) {
                const auto found = ranges.find(Key(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)));
                if (found == ranges.end())
                    continue;
                for (std::uint32_t k = found->second.first; k < found->second.second; ++k)
                    visit(static_cast<std::size_t>(entries[k].second));
            }
    }

private:
    static constexpr double kMostCells = 1e9;

    static bool Finite(const P& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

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
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> ranges;  // of entries, by cell
    double reach = 0.0;
    double lowX = 0.0, highX = 0.0, lowY = 0.0, highY = 0.0;
    double size = 1.0;
    std::int64_t columns = 0;
};

}  // namespace bv::polyline_detail
