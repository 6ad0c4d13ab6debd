// Zig-zag clearing of a wavy round outline (a flower of seven petals, 100 across)
// with a round island, for both forms. Peak memory is the process's high-water
// mark (Linux ru_maxrss), so run one case at a time (--benchmark_filter) to read
// it per case.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>

#include "camlib/ParallelPocket.h"
#include "camlib/ParallelPocket2.h"

namespace {

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

CPolyline Flower(int vertices, double radius, double wave, bool clockwise)
{
    CPolyline p;
    for (int i = 0; i < vertices; ++i) {
        const double t = 2 * M_PI * i / vertices * (clockwise ? -1 : 1);
        const double r = radius + wave * std::sin(7 * t);
        p.Add(Point(50 + r * std::cos(t), 50 + r * std::sin(t), 0.0));
    }
    return p;
}

// Arguments: outline vertices, passes across the outline's height.
template <class Data, class Run>
void RunCase(benchmark::State& state, Run run)
{
    const int vertices = static_cast<int>(state.range(0));
    const double stepover = 100.0 / static_cast<double>(state.range(1));
    Data data;
    data.AddOuter(Flower(vertices, 45, 5, false));
    data.AddIsland(Flower(vertices / 10, 10, 2, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(run(data, stepover));
    state.counters["paths"] = data.PathCount();
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_ParallelPocket(benchmark::State& state)
{
    RunCase<ParallelPocketData>(state, [](ParallelPocketData& data, double stepover) {
        return ParallelPocket(data, stepover, true, nullptr, true);
    });
}

void BM_ParallelPocket2(benchmark::State& state)
{
    RunCase<cam::ParallelPocketData>(state, [](cam::ParallelPocketData& data, double stepover) {
        return cam::ParallelPocket2(data, stepover, 30.0, false, nullptr);
    });
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{1000, 10000, 100000}, {200, 1000, 4000}})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ParallelPocket)->Apply(Cases);
BENCHMARK(BM_ParallelPocket2)->Apply(Cases);

}  // namespace

// A full router sheet (1220 x 2440) filled with passes along X, as parallel
// finishing fills it: the passes across the sheet (16,267 at a step-over of
// 0.15) are the argument.
void BM_ParallelPocketSheet(benchmark::State& state)
{
    const double stepover = 2440.0 / static_cast<double>(state.range(0));
    ParallelPocketData data;
    CPolyline sheet;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1220.0, 0.0}, {1220.0, 2440.0}, {0.0, 2440.0}})
        sheet.Add(Point(x, y, 0.0));
    data.AddOuter(sheet);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParallelPocket(data, stepover, true, nullptr, false));
    state.counters["paths"] = data.PathCount();
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_ParallelPocketSheet)->Arg(4067)->Arg(8134)->Arg(16267)->Iterations(1)->Unit(benchmark::kMillisecond);
