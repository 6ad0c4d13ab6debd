#pragma once
// What the drop-cutter benchmarks share: a binary STL read into a bucket grid,
// and a ball dropped on a regular XY grid over the model's box grown by the
// ball's diameter, row by row on a thread pool.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/ThreadPool.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"

namespace benchdrop {

struct Facet {
    Point a, b, c;
};

// Binary STL: an 80-byte header, a 32-bit count, then 50-byte records
// (normal, three corners, attribute word), little-endian floats. Empty when
// the file is missing or shorter than its count says; facets with a corner
// that is not a finite number are left out.
inline std::vector<Facet> ReadBinaryStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[80];
    std::uint32_t count = 0;
    if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4))
        return {};
    in.seekg(0, std::ios::end);
    const auto bytes = static_cast<std::uint64_t>(in.tellg());
    if (bytes < 84 + 50ull * count)
        return {};
    in.seekg(84);
    std::vector<Facet> facets;
    facets.reserve(count);
    char record[50];
    for (std::uint32_t k = 0; k < count && in.read(record, 50); ++k) {
        float v[12];
        std::memcpy(v, record, sizeof v);
        bool finite = true;
        for (int i = 3; i < 12; ++i)
            finite = finite && std::isfinite(v[i]);
        if (finite)
            facets.push_back({Point(v[3], v[4], v[5]), Point(v[6], v[7], v[8]), Point(v[9], v[10], v[11])});
    }
    return facets;
}

struct Model {
    std::vector<Facet> facets;
    BoundingBox box;
    std::shared_ptr<bv::cl_geometry> grid;
    double buildSeconds = 0.0;
};

// The bucket grid of the facets, sized for a tool of the given diameter.
inline std::shared_ptr<bv::cl_geometry> MakeGrid(const std::vector<Facet>& facets, const BoundingBox& box,
                                                 double diameter)
{
    auto grid = bv::cl_geometry::Create(box, static_cast<int>(facets.size()), 1e-6, diameter, false);
    for (const Facet& f : facets)
        grid->AddTriangle(f.a, f.b, f.c, 0);
    grid->Build(nullptr);
    return grid;
}

// The model's box and its grid, timed.
inline void BuildGrid(Model& m, double diameter)
{
    m.box = BoundingBox();
    for (const Facet& f : m.facets) {
        m.box.Extend(f.a);
        m.box.Extend(f.b);
        m.box.Extend(f.c);
    }
    const auto start = std::chrono::steady_clock::now();
    m.grid = MakeGrid(m.facets, m.box, diameter);
    m.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The binary STL's facets, box and grid; false when no triangle was read.
inline bool LoadModel(const char* path, double diameter, Model& m)
{
    m.facets = ReadBinaryStl(path);
    if (m.facets.empty())
        return false;
    BuildGrid(m, diameter);
    return true;
}

// The drop positions: the model's box grown by the diameter on every side,
// sampled at the step from its minimum corner, starting below the model.
struct DropLayout {
    double x0 = 0, y0 = 0, z0 = 0, step = 1;
    int columns = 0, rows = 0;
    long long Points() const { return static_cast<long long>(columns) * rows; }
};

// False when the step makes more columns or rows than an int holds.
inline bool LayOut(const BoundingBox& box, double step, double diameter, DropLayout& out)
{
    const Point size = box.GetSize();
    const double columns = std::floor((size.x + 2 * diameter) / step + 1e-9) + 1;
    const double rows = std::floor((size.y + 2 * diameter) / step + 1e-9) + 1;
    if (!(columns < std::numeric_limits<int>::max() && rows < std::numeric_limits<int>::max()))
        return false;
    out.x0 = box.min.x - diameter;
    out.y0 = box.min.y - diameter;
    out.z0 = box.min.z - diameter;
    out.step = step;
    out.columns = static_cast<int>(columns);
    out.rows = static_cast<int>(rows);
    return true;
}

inline bv::cl_cutter Ball(double diameter)
{
    return bv::MakeCutterFromValues(diameter / 2, diameter / 2, 0.0, 0.0, diameter / 2, 0.0);
}

// Sum of the tip heights of rows [r0, r1), so that no drop can be optimised away.
inline double DropRows(const bv::cl_geometry& grid, const DropLayout& at, const bv::cl_cutter& cutter, int r0, int r1)
{
    double s = 0.0;
    for (int r = r0; r < r1; ++r) {
        for (int c = 0; c < at.columns; ++c) {
            ProjectedPoint p(Point(at.x0 + c * at.step, at.y0 + r * at.step, at.z0));
            grid.DropCutter(p, cutter, 0);
            s += p.p.z;
        }
    }
    return s;
}

// Drops every position, one row per job on `threads` workers (1: the calling
// thread); returns the seconds taken. sums receives one value per row.
inline double DropAll(const bv::cl_geometry& grid, const DropLayout& at, const bv::cl_cutter& cutter, int threads,
                      std::vector<double>& sums)
{
    sums.assign(static_cast<std::size_t>(at.rows), 0.0);
    const auto start = std::chrono::steady_clock::now();
    if (threads == 1) {
        if (at.rows > 0)
            sums[0] = DropRows(grid, at, cutter, 0, at.rows);
    } else {
        bv::ThreadPool pool(threads);
        pool.ParallelFor(at.rows, [&](int r0, int r1) { sums[static_cast<std::size_t>(r0)] = DropRows(grid, at, cutter, r0, r1); }, 1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchdrop
