// The two linkers at the sizes large jobs reach: the path linker over 10^4
// and 10^5 raster-like paths (short dashes scattered over a field, joined
// when they touch; with and without a stray dash far away), and the simple linker at 2000 segments, where it still
// tries the greedy order from every start.

#include <benchmark/benchmark.h>

#include <random>

#include "bv/Polyline.h"
#include "camlib/PathLinker.h"
#include "camlib/SimpleLinker.h"

namespace {

std::vector<CPolyline> Dashes(int n)
{
    std::mt19937 rng(11);
    const double side = std::sqrt(static_cast<double>(n)) * 4.0;
    std::uniform_real_distribution<double> at(0.0, side);
    std::vector<CPolyline> paths(static_cast<std::size_t>(n));
    for (CPolyline& p : paths) {
        const double x = at(rng), y = at(rng);
        p.Add(Point(x, y, 0));
        p.Add(Point(x + 2, y, 0));
    }
    return paths;
}

// With a second argument of 1, one more dash lies 1 km away (a stray
// entity), which should change nothing.
void BM_PathLinker(benchmark::State& state)
{
    std::vector<CPolyline> paths = Dashes(static_cast<int>(state.range(0)));
    if (state.range(1) != 0) {
        paths.emplace_back();
        paths.back().Add(Point(1e6, 1e6, 0));
        paths.back().Add(Point(1e6 + 2, 1e6, 0));
    }
    for (auto _ : state) {
        PathLinker linker;
        linker.AddLinkMethod(MakeDirectLinker(1.0, -1));
        for (const CPolyline& p : paths)
            linker.AddPath(p);
        MoveList moves;
        linker.Output(moves);
        benchmark::DoNotOptimize(moves.size());
    }
}
BENCHMARK(BM_PathLinker)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SimpleLinker(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0.0, 500.0);
    for (auto _ : state) {
        cam::SimpleLinker linker;
        for (int i = 0; i < state.range(0); ++i)
            linker.AddSegment(Point2d(at(rng), at(rng)), Point2d(at(rng), at(rng)), i);
        linker.calculate();
        benchmark::DoNotOptimize(linker.GetId(0));
    }
}
BENCHMARK(BM_SimpleLinker)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
