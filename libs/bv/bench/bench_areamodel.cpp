// The scan-line area model at the sizes of one roughing level: grids of 1000^2
// to 4000^2 fibres filled from a terrain cut at one height.

#include "bv/areamodel.h"

#include "bv/Polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr double kStep = 0.1;

// A rolling terrain with hills and pits about 40 mm apart, so that larger grids
// hold more of them, as a larger part does.
double Height(double x, double y)
{
    const double u = x * 0.15, v = y * 0.15;
    return std::sin(u) * std::cos(v * 0.8) + 0.5 * std::sin(1.7 * u + 0.3 * v) * std::sin(2.3 * v) +
           0.3 * std::cos(3.1 * u - 1.1 * v);
}

// The runs of one fibre where the terrain stands at or above the level, with
// their ends interpolated between samples, as the cutter-location net hands them over.
template <class Add>
void AddRuns(int n, bool rows, int line, Add add)
{
    const double c = line * kStep;
    double prevT = 0.0, prevH = 0.0, start = 0.0;
    bool inside = false;
    for (int k = 0; k < n; ++k) {
        const double t = k * kStep;
        const double h = rows ? Height(t, c) : Height(c, t);
        if (k == 0) {
            inside = h >= 0.0;
            start = t;
        } else if ((h >= 0.0) != inside) {
            const double cross = prevT + (t - prevT) * prevH / (prevH - h);
            if (inside)
                add(line, start, cross);
            else
                start = cross;
            inside = !inside;
        }
        prevT = t;
        prevH = h;
    }
    if (inside)
        add(line, start, prevT);
}

const area_model& Level(int n)
{
    static std::map<int, area_model> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    area_model& model = cache[n];
    model.Init(0.0, 0.0, n, n, kStep);
    for (int i = 0; i < n; ++i) {
        AddRuns(n, true, i, [&](int line, double s, double e) { model.AddRowSpan(line, s, e); });
        AddRuns(n, false, i, [&](int line, double s, double e) { model.AddColumnSpan(line, s, e); });
    }
    return model;
}

void BM_AreaModelInvert(benchmark::State& state)
{
    const area_model& level = Level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        area_model model = level;
        state.ResumeTiming();
        model.Invert();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AreaModelInvert)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_AreaModelGetContours(benchmark::State& state)
{
    area_model model = Level(static_cast<int>(state.range(0)));
    model.Invert();
    size_t outlines = 0;
    for (auto _ : state) {
        std::vector<CPolyline> first, second;
        model.GetContours(first, second);
        outlines = first.size() + second.size();
    }
    state.counters["outlines"] = static_cast<double>(outlines);
}
BENCHMARK(BM_AreaModelGetContours)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Args: fibres per side, radius in steps.
void BM_AreaModelOffset(benchmark::State& state)
{
    const area_model& level = Level(static_cast<int>(state.range(0)));
    const double r = state.range(1) * kStep;
    for (auto _ : state) {
        state.PauseTiming();
        area_model model = level;
        state.ResumeTiming();
        model.Offset(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AreaModelOffset)
    ->Args({1000, 5})
    ->Args({1000, 20})
    ->Args({1000, 100})
    ->Args({2000, 5})
    ->Args({2000, 20})
    ->Args({4000, 5})
    ->Args({4000, 20})
    ->Unit(benchmark::kMillisecond);

} // namespace
