// The outlines a support placement traces once per run: a part drawn into a
// height raster of 8000 cells along its longer side, then traced. Parts of
// 100k and 1M triangles, square and long (a long part makes a narrow raster,
// a square one the full 8000 x 8000). Peak memory is reported as the process's
// high-water mark after the run.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/Polyline2d.h"

namespace {

// A wavy plate of nx x ny cells, two triangles each, over width x depth mm.
std::shared_ptr<bvPolygonObject> Plate(int nx, int ny, double width, double depth)
{
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(nx) * ny * 2);
    auto at = [&](int i, int j) {
        const double x = width * i / nx, y = depth * j / ny;
        return Point(x, y, 5 + 2 * std::sin(x / 7) * std::cos(y / 5));
    };
    const Point up(0, 0, 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), up);
            faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), up);
        }
    return MakePolygonObject(0, std::move(faces));
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Arguments: cells along X, cells along Y (triangles = 2 x X x Y), and the part's length in mm.
void BM_ModelOutlines(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
    const double length = static_cast<double>(state.range(2));
    const std::vector<std::shared_ptr<bvPolygonObject>> objects{Plate(nx, ny, length, length * ny / nx)};
    std::size_t outlines = 0;
    for (auto _ : state) {
        const std::vector<CPolyline2d> found = ComputeModelOutlines(objects, 8000);
        outlines = found.size();
        benchmark::DoNotOptimize(outlines);
    }
    state.counters["triangles"] = 2.0 * nx * ny;
    state.counters["outlines"] = static_cast<double>(outlines);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ModelOutlines)
    ->Args({224, 224, 100})    // 100k triangles, square
    ->Args({2236, 22, 1000})   // 100k triangles, long
    ->Args({707, 707, 100})    // 1M triangles, square
    ->Args({7071, 71, 1000})   // 1M triangles, long
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
