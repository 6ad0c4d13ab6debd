// The tests' reference cutting simulation on a finishing-like path: 10^6 short
// moves in lines over a 1000 x 1000 raster (cells of 0.05 mm), level or
// following a wavy surface, for a ball, a flat end and a bull-nose cutter.
// Prints moves per second; the operation tables rely on it to stay fast.

#include <benchmark/benchmark.h>

#include <cmath>

#include "toolpath_sim.h"

namespace {

bv::cl_cutter Cutter(int kind)
{
    const double r = 1.5;  // a 3 mm cutter
    const double corner = kind == 0 ? r : (kind == 1 ? 0.0 : 0.5);
    return bv::MakeCutterFromValues(r, corner, 4 * r, 0, r, 0);
}

// range(0): 0 ball, 1 flat end, 2 bull-nose; range(1): 0 level, 1 wavy; range(2): lines.
void BM_HeightGridSim(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bool wavy = state.range(1) != 0;
    const int lines = static_cast<int>(state.range(2)), perLine = 1000;  // moves of 0.05 mm, lines 50 / lines apart
    const double cell = 0.05, size = 50.0;
    const auto height = [&](double x, double y) {
        return wavy ? 5.0 + 2.0 * std::sin(x / 4.0) * std::cos(y / 6.0) : 5.0;
    };
    size_t moves = 0;
    for (auto _ : state) {
        cltest::HeightGridSim sim(BoundingBox(Point(0, 0, 0), Point(size, size, 10)), cell, 0.01);
        sim.SetCutter(Cutter(kind));
        sim.SetRetractHeight(12);
        sim.Retract();
        for (int l = 0; l < lines; ++l) {
            const double y = (l + 0.5) * size / lines;
            sim.RapidXY(Point(0, y, 12));
            sim.Plunge(height(0, y));
            for (int k = 1; k <= perLine; ++k) {
                const double x = k * size / perLine;
                sim.Linear(Point(x, y, height(x, y)));
            }
            sim.Retract();
        }
        moves += sim.MoveCount();
        benchmark::DoNotOptimize(sim.StockHeight(10, 10));
    }
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeightGridSim)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {10, 100, 1000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
