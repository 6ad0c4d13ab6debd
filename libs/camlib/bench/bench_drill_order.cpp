// Ordering the holes of a drilling: nearest next, on random positions and on a
// perforated-panel grid, where equal distances are everywhere.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "camlib/bvOpDrilling.h"

namespace {

// Times OrderDrillLocations on two layouts of n holes at one depth, both from fixed seeds so that
// runs repeat. The layout's function is passed to the benchmark and called once, before the timed
// loop.
std::vector<DrillLocation> RandomHoles(int n)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::vector<DrillLocation> holes(n);
    for (auto& h : holes)
        h = {coordinate(random), coordinate(random), -5};
    return holes;
}

std::vector<DrillLocation> GridHoles(int n)
{
    std::vector<DrillLocation> holes;
    // Rounded up so that n holes fit: 1000 gives a side of 32, that is 31 full rows and 8 holes in
    // the last.
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int k = 0; k < n; ++k)
        holes.push_back({(k % side) * 8.0, (k / side) * 8.0, -5});
    std::mt19937 random(3);
    std::shuffle(holes.begin(), holes.end(), random);
    return holes;
}

void BM_DrillOrder(benchmark::State& state, std::vector<DrillLocation> (*make)(int))
{
    const auto holes = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The ordering works in place, so each iteration needs the unordered holes again; the copy
        // is timed too.
        auto copy = holes;
        OrderDrillLocations(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_DrillOrder, random, RandomHoles)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrillOrder, grid, GridHoles)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
