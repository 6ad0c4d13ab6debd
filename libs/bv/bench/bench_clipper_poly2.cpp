// Booleans and offsets of outlines of 10^3 to 10^5 vertices.

#include "bv/clipper_poly2.h"

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A wavy closed outline of n vertices, radius about 45 mm, with noise of a fifth
// of the vertex spacing, like an outline traced from a mesh: long runs of short
// edges that do not cross.
CPolyline2d Wavy(int n, double cx, double cy, unsigned seed)
{
    std::mt19937 rng(seed);
    const double spacing = 2.0 * 3.141592653589793 * 45.0 / n;
    std::uniform_real_distribution<double> noise(-0.2 * spacing, 0.2 * spacing);
    CPolyline2d outline;
    outline.Reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / n;
        const double r = 45.0 + 3.0 * std::sin(9.0 * t) + noise(rng);
        outline.Add(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    return outline;
}

CPolylinef ToFloat(const CPolyline2d& outline)
{
    CPolylinef out;
    out.Reserve(outline.Size());
    for (int i = 0; i < outline.Size(); ++i)
        out.Add(Pointf(static_cast<float>(outline.At(i).x), static_cast<float>(outline.At(i).y), 0.0f));
    return out;
}

void BM_ClipperUnion(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const clipper_poly2 a(Wavy(n, 0, 0, 1));
    const clipper_poly2 b(Wavy(n, 20, 10, 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Union(b));
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_ClipperUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ClipperDifference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const clipper_poly2 a(Wavy(n, 0, 0, 3));
    const clipper_poly2 b(Wavy(n, 20, 10, 4));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Difference(b));
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_ClipperDifference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Args: vertices, offset distance in tenths of a millimetre.
void BM_ClipperOffset(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const double d = state.range(1) / 10.0;
    const clipper_poly2 a(Wavy(n, 0, 0, 5));
    size_t points = 0;
    for (auto _ : state) {
        const clipper_poly2 grown = a.Offset(d);
        points = 0;
        for (const auto& path : grown.paths)
            points += path.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
// Large distances over many short edges cost the library a union of many
// self-crossings: 10^5 vertices at 20 mm takes minutes and is left out.
BENCHMARK(BM_ClipperOffset)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 10}})
    ->ArgsProduct({{1000, 10000}, {200}})
    ->Unit(benchmark::kMillisecond);

// The inset's arc tolerance of 1/6000 unit makes its round joins dense: watch
// the output size as the distance grows.
void BM_InsetPolyline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const double d = -state.range(1) / 10.0; // grow, so every convex corner gets an arc
    const CPolylinef outline = ToFloat(Wavy(n, 0, 0, 6));
    size_t points = 0;
    for (auto _ : state) {
        std::vector<CPolylinef> out;
        clipper_poly2::InsetPolyline(outline, out, d);
        points = 0;
        for (const CPolylinef& o : out)
            points += static_cast<size_t>(o.Size());
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_InsetPolyline)
    ->ArgsProduct({{1000, 10000}, {1, 10}})
    ->Args({1000, 200})
    ->Unit(benchmark::kMillisecond);

} // namespace
