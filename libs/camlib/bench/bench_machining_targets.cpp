// The machining targets' work before every calculation: entering a model into
// the cutter-location geometry (one progress step per triangle or node) and
// the outline raster of a polygon model.
#include "bv/ContourTracer.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/PolygonGeometry.h"
#include "camlib/cl_geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A wavy terrain of about `facets` triangles over a square of side 100.
polygon_geometry Terrain(long facets)
{
    const int n = static_cast<int>(std::sqrt(facets / 2.0));
    const double step = 100.0 / n;
    auto at = [&](int i, int j) { return Point(i * step, j * step, std::sin(i * 0.05) * std::cos(j * 0.07)); };
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(n) * n * 2);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            faces.emplace_back(a, b, c, (b - a).Cross(c - a));
            faces.emplace_back(a, c, d, (c - a).Cross(d - a));
        }
    polygon_geometry g;
    g.AddPart(BuildIndexedPolygonObject(faces, false));
    return g;
}

void PolygonCLGeometry(benchmark::State& state)
{
    const polygon_geometry g = Terrain(state.range(0));
    for (auto _ : state) {
        auto cl = g.MakeCLGeometry(6.0, 0.05, 0.01, bv::progress::Create());
        benchmark::DoNotOptimize(cl);
        state.counters["triangles"] = static_cast<double>(g.GetTriangleCount());
    }
}
BENCHMARK(PolygonCLGeometry)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void PolygonOutline(benchmark::State& state)
{
    const polygon_geometry g = Terrain(state.range(0));
    for (auto _ : state) {
        auto loops = g.GetOutline(0);
        benchmark::DoNotOptimize(loops);
    }
}
BENCHMARK(PolygonOutline)->Arg(18)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same outline from the whole height raster, as it was once computed: the
// figure to compare PolygonOutline with.
void PolygonOutlineFullRaster(benchmark::State& state)
{
    const polygon_geometry g = Terrain(state.range(0));
    for (auto _ : state) {
        dimensioned_data_map<float> map = g.MakeOutlineRaster();
        contour_tracer tracer(&map, g.GetBoundingBox(true).GetMin().z - 0.5);
        tracer.Trace();
        benchmark::DoNotOptimize(tracer.loops);
    }
}
BENCHMARK(PolygonOutlineFullRaster)->Arg(18)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void HeightmapCLGeometry(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    heightmap_geometry g(side, side, 0.1, 0.1, Point(0, 0, 0));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            g.SetHeight(x, y, std::sin(x * 0.05) * std::cos(y * 0.07));
    for (auto _ : state) {
        auto cl = g.MakeCLGeometry(6.0, 0.05, 0.01, bv::progress::Create());
        benchmark::DoNotOptimize(cl);
    }
}
// Below 300 nodes a side the grid enters as triangles, above it as points.
BENCHMARK(HeightmapCLGeometry)->Arg(299)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
