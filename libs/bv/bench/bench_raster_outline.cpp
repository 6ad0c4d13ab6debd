// The outline of a part seen from above: its triangles drawn into a height
// raster, then traced at a level. Outline rasters reach 8000 cells a side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bv/ContourTracer.h"
#include "bv/Point.h"
#include "bv/TriangleRasterizer.h"

namespace {

// A dome of n x n quads over the unit square, two triangles each.
std::vector<Point> Dome(int n)
{
    // A flat list, three corners per triangle, which the callers walk in steps of three. For n =
    // 300 it holds 90,000 quads, so 180,000 triangles and 540,000 points. Neighbours compute a
    // shared corner from the same indices and so get identical coordinates, leaving no cracks.
    std::vector<Point> corners;
    const auto at = [n](int i, int j) {
        const double x = double(i) / n, y = double(j) / n;
        const double r2 = (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5);
        // The height peaks at 0.25 in the middle and is clamped to 0 beyond radius 0.5; at a
        // corner of the square r2 is 0.5, which would give -0.25.
        return Point(x, y, std::max(0.0, 0.25 - r2));
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            corners.insert(corners.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            corners.insert(corners.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return corners;
}

void BM_RasterizeDome(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const std::vector<Point> corners = Dome(300);
    for (auto _ : state) {
        dimensioned_data_map<float> map;
        // The step is 1 / (cells - 1) so that the first and last samples fall on the edges of the
        // unit square: 1000 samples make 999 steps. The value -1 lies below every height of the
        // dome. Setting up the map is part of each timed pass.
        map.Init(0.0, 0.0, cells, cells, 1.0 / (cells - 1), -1.0f);
        triangle_rasterizer raster(&map);
        for (size_t k = 0; k < corners.size(); k += 3)
            raster.RasterizeTriangle(corners[k], corners[k + 1], corners[k + 2]);
        benchmark::DoNotOptimize(map.GetCell(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(corners.size() / 3));
}
BENCHMARK(BM_RasterizeDome)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_TraceDome(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const std::vector<Point> corners = Dome(300);
    dimensioned_data_map<float> map;
    map.Init(0.0, 0.0, cells, cells, 1.0 / (cells - 1), -1.0f);
    triangle_rasterizer raster(&map);
    for (size_t k = 0; k < corners.size(); k += 3)
        raster.RasterizeTriangle(corners[k], corners[k + 1], corners[k + 2]);
    for (auto _ : state) {
        // At level 0.1 the outline is near a circle of radius sqrt(0.25 - 0.1), about 0.387, which
        // stays clear of the raster's border.
        contour_tracer tracer(&map, 0.1);
        tracer.Trace();
        benchmark::DoNotOptimize(tracer.loops.data());
    }
    // The rate here is in cells, not in triangles as for the rasterizer: 4000 a side counts 16
    // million per pass.
    state.SetItemsProcessed(state.iterations() * int64_t(cells) * cells);
}
BENCHMARK(BM_TraceDome)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
