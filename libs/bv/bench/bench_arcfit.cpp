/*
 * Times arc fitting in two settings: SelectArcs splitting a path of straight and curved stretches,
 * and FitArc working from point 0 of a full circle. Both benchmarks build their polyline before
 * the timed loop, so only the fitting is measured. Each also reports its point count as the
 * complexity size, from which the library estimates how the time grows.
 */
#include "bv/arcselect.h"
#include "bv/Polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A pencil-like path: arcs of varying radius joined by short lines, with
// noise well inside the fitting tolerance.
CPolyline LongPath(int n, double noise)
{
    CPolyline pl;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < n; ++i) {
        // The turn per 0.2 step sets the radius: 0.02 rad gives 0.2 / 0.02 = 10, and -0.01 gives
        // 20, bending the other way. Points 0 to 399 run straight, 400 to 799 follow the first arc
        // and 800 to 1199 the second.
        const int phase = (i / 400) % 3;
        const double turn = phase == 0 ? 0.0 : (phase == 1 ? 0.02 : -0.01);
        heading += turn;
        x += 0.2 * std::cos(heading);
        y += 0.2 * std::sin(heading);
        // Noise goes into the stored point but not into x and y, so it does not add up along the
        // path.
        pl.Add(Point(x + jitter(rng), y + jitter(rng), 0.0));
    }
    return pl;
}

void BM_SelectArcsLongPath(benchmark::State& state)
{
    const CPolyline pl = LongPath(static_cast<int>(state.range(0)), 0.001);
    const ArcFitParams params(0.01, 1e-8, 12, 0.5, 100.0, 1.0, 15.0);
    size_t arcs = 0;
    for (auto _ : state) {
        const auto segments = SelectArcs(pl, params);
        arcs = 0;
        for (const auto& s : segments)
            arcs += s.isArc;
        benchmark::DoNotOptimize(segments.data());
    }
    state.counters["arcs"] = double(arcs);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectArcsLongPath)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// One long arc: growth and the final refit scale with its length.
void BM_FitArcSingleLongArc(benchmark::State& state)
{
    CPolyline pl;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        pl.Add(Point(50.0 * std::cos(a), 50.0 * std::sin(a), 0.0));
    }
    const ArcFitParams params(0.01, 1e-8, 12, 0.5, 100.0, 1.0, 15.0);
    for (auto _ : state) {
        ArcFitResult r;
        benchmark::DoNotOptimize(FitArc(params, pl, 0, r));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FitArcSingleLongArc)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
