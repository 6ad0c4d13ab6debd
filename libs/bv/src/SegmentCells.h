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
    // them. The cells are at least the reach wide, and about a typical
    // segment's length: one far point (a stray vertex at 1e12) changes no cell
    // of the others. Segments far longer than the cells are kept apart and
    // measured for every point; the cells widen until those are few and the
    // rest are filed in some 70 entries a point at most. A segment
    // with an end that is no number is near nothing and is not filed. False
    // (nothing filed) for a path of fewer than two points or with no number
    // among its points at all.
    bool Build(const std::vector<P>& points, double reach)
    {
        entries.clear();
        ranges.clear();
        far.clear();
        if (points.size() < 2 || points.size() > UINT32_MAX || !(reach > 0.0) || !std::isfinite(reach))
            return false;
        std::vector<double> lengths;
        lengths.reserve(points.size());
        bool anyFinite = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            anyFinite = anyFinite || Finite(points[i]);
            if (i > 0 && Finite(points[i - 1]) && Finite(points[i]))
                lengths.push_back(Length(points[i - 1], points[i]));
        }
        if (!anyFinite)
            return false;
        this->reach = reach;
        // A little wider than the reach, so that the square of the reach
        // around a point, widened for rounding, touches at most two by two.
        size = 1.03 * reach;
        if (!lengths.empty()) {
            std::vector<double> sorted = lengths;
            auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
            std::nth_element(sorted.begin(), middle, sorted.end());
            size = std::max(size, 1.03 * *middle);
            const auto crowded = [&] {
                std::size_t longOnes = 0;
                double pieces = 0.0;
                for (const double l : lengths)
                    if (l > kLongInCells * size)
                        ++longOnes;
                    else
                        pieces += l / size + 1.0;
                return longOnes > lengths.size() / 32 + 4 || pieces > 16.0 * static_cast<double>(lengths.size());
            };
            while (std::isfinite(size * 4) && crowded())
                size *= 4;
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (!Finite(points[i - 1]) || !Finite(points[i]))
                continue;
            if (Length(points[i - 1], points[i]) > kLongInCells * size)
                far.push_back(static_cast<std::uint32_t>(i));
            else
                FileSegment(points[i - 1], points[i], static_cast<std::uint32_t>(i));
        }
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        if (entries.size() > UINT32_MAX) {
            entries.clear();
            far.clear();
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
    // being wider than the reach), and for every segment kept apart: among
    // them every segment within the reach of p, and perhaps others.
    template <class Visit>
    void Near(const P& p, Visit visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        const double margin = reach * 1.01;
        const std::int64_t x0 = Cell(p.x - margin), x1 = Cell(p.x + margin);
        const std::int64_t y0 = Cell(p.y - margin), y1 = Cell(p.y + margin);
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y) {
                const auto found = ranges.find(Key(x, y));
                if (found == ranges.end())
                    continue;
                for (std::uint32_t k = found->second.first; k < found->second.second; ++k)
                    visit(static_cast<std::size_t>(entries[k].second));
            }
        for (std::uint32_t i : far)
            visit(static_cast<std::size_t>(i));
    }

private:
    // Cell indices stay within this, far inside 32 bits; points beyond share
    // the outermost cells, which keeps every point near them.
    static constexpr double kMostCell = 1e9;
    // A segment longer than this many cells is kept apart.
    static constexpr double kLongInCells = 64.0;

    static bool Finite(const P& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
    static double Length(const P& a, const P& b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    }

    std::int64_t Cell(double v) const
    {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / size), -kMostCell, kMostCell));
    }

    // The segment in pieces no longer than a cell, each filed in the cells of
    // its box: a long diagonal segment touches cells along its way, not all the
    // cells of its box.
    void FileSegment(const P& a, const P& b, std::uint32_t index)
    {
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const auto pieces = static_cast<std::int64_t>(std::ceil(Length(a, b) / size)) + 1;
        double px = ax, py = ay;
        for (std::int64_t k = 1; k <= pieces; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(pieces);
            const double qx = k == pieces ? bx : ax + (bx - ax) * t, qy = k == pieces ? by : ay + (by - ay) * t;
            const std::int64_t x0 = Cell(std::min(px, qx)), x1 = Cell(std::max(px, qx));
            const std::int64_t y0 = Cell(std::min(py, qy)), y1 = Cell(std::max(py, qy));
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    entries.emplace_back(Key(x, y), index);
            px = qx;
            py = qy;
        }
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> ranges;  // of entries, by cell
    std::vector<std::uint32_t> far;  // segments far longer than a cell
    double reach = 0.0;
    double size = 1.0;
};

}  // namespace bv::polyline_detail
