// Offset-ring clearing of a 300 x 200 mm pocket with 20 round islands, first ring
// 3 mm from the walls: the outlines nested by the even-odd rule and every polygon
// cleared ring by ring, at several step-overs and tolerances, under both readings of
// the arc tolerance of the round joins: a sixth of the tolerance in millimetres
// (what the clearing uses, 1000 / 6 integer units per millimetre of tolerance), and
// the literal reading, a sixth of the tolerance taken as integer units, which is
// the same clearing run with the tolerance divided by 1000.
//
// Counters: ring vertices over all chains, chains, the largest distance of the
// first ring around one island (its vertices and the middles of its edges) from the
// true offset of the island, and peak_MB, the peak resident size of the process so
// far (run one case alone with --benchmark_filter for its own figure).
//
// Measured when the clearing was written, one case per process, CPU time on a shared
// machine, step-over 1 / 3 / 6 mm:
// - millimetre reading, tolerance 0.001: 144 / 42 / 58 ms, 12 / 11 / 12 MB, 60.0k /
//   21.7k / 13.2k vertices; tolerance 0.025: 96 / 71 / 44 ms, 12 / 11 / 12 MB, 69.6k /
//   26.2k / 18.2k vertices;
// - literal reading, tolerance 0.001: 734 / 662 / 1133 ms, 53 / 53 / 71 MB, 59.8k /
//   21.2k / 11.8k vertices; tolerance 0.025: 195 / 252 / 213 ms, 19 / 19 / 22 MB,
//   59.9k / 21.4k / 12.0k vertices.
// The first ring strayed 4.4 um (tolerance 0.001) and 3.4 um (0.025) from the true
// offset under the millimetre reading, 4.5 um under the literal one: the integer grid
// and the cleaning of the dense island outlines at 1.415 units set that limit, not
// the arc tolerance. The literal reading's extra arc points cost time and memory, and
// the thinning to 0.001 mm leaves only a few thousand fewer vertices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../../bv/bench/peak_memory.h"
#include "../tests/ring_checks.h"
#include "bv/Polyline2d.h"
#include "camlib/OffsetRings.h"

namespace {

constexpr double kFirstOffset = 3.0;

CPolyline2d Circle(double cx, double cy, double r, int n)
{
    CPolyline2d p;
    for (int i = n; i > 0; --i) {  // clockwise, as islands are given
        const double t = 2.0 * 3.141592653589793 * i / n;
        p.Add(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    p.Close();
    return p;
}

std::vector<CPolyline2d> PocketWithIslands()
{
    CPolyline2d outline;
    outline.AddPoint(0, 0).AddPoint(300, 0).AddPoint(300, 200).AddPoint(0, 200).AddPoint(0, 0);
    std::vector<CPolyline2d> walls{outline};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            walls.push_back(Circle(30 + 60 * i, 25 + 50 * j, 8 + (i + j) % 3 * 2, 720));
    return walls;
}

// How far the first ring around the first island strays from lying exactly the
// first offset from it.
double FirstRingDeviation(const std::vector<RingChain>& chains, const CPolyline2d& island, double stepover)
{
    double worst = 0.0;
    auto measure = [&](const Point2d& p) {
        const double d = island.Distance(p);
        if (d < kFirstOffset + stepover / 2)
            worst = std::max(worst, std::fabs(d - kFirstOffset));
    };
    for (const RingChain& chain : chains)
        for (const CPolyline2d& path : chain)
            for (int i = 0; i < path.Size(); ++i) {
                measure(path.At(i));
                if (i > 0 && island.Distance(path.At(i - 1)) < kFirstOffset + stepover / 2 &&
                    island.Distance(path.At(i)) < kFirstOffset + stepover / 2)
                    measure((path.At(i - 1) + path.At(i)) / 2.0);
            }
    return worst;
}

// Arguments: step-over in tenths of a millimetre, tolerance in micrometres, and 1
// for the literal reading of the arc tolerance.
void BM_OffsetRings(benchmark::State& state)
{
    const double stepover = state.range(0) / 10.0;
    const double tolerance = state.range(1) / 1000.0;
    const bool literal = state.range(2) != 0;
    const std::vector<CPolyline2d> walls = PocketWithIslands();
    std::vector<RingChain> chains;
    for (auto _ : state)
        chains = ring_checks::ClearNested(walls, kFirstOffset, stepover, literal ? tolerance / 1000.0 : tolerance);
    double vertices = 0;
    for (const RingChain& chain : chains)
        for (const CPolyline2d& path : chain)
            vertices += path.Size();
    state.counters["vertices"] = vertices;
    state.counters["chains"] = static_cast<double>(chains.size());
    state.counters["deviation_mm"] = FirstRingDeviation(chains, walls[1], stepover);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OffsetRings)
    ->ArgsProduct({{10, 30, 60}, {1, 25}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A square cleared from the middle out at a fine step-over: one chain that
// links a ring a level, as many levels as the argument. Linking each level's
// chain onto the next moves it rather than copying it, so the time grows with
// the rings (their offsets), not with their square. Measured (one clearing
// each, on a shared machine) at 1,000 / 2,000 / 4,000 / 8,000 levels: 0.03 /
// 0.06 / 0.08 / 0.10 s, where copying the chain at every level took 0.18 /
// 1.0 / 3.9 / 27 s.
void BM_OffsetRingsOneLongChain(benchmark::State& state)
{
    const double levels = static_cast<double>(state.range(0));
    const double step = 0.01;
    const double side = 2.0 * levels * step;
    CPolyline2d square;
    square.AddPoint(0, 0).AddPoint(side, 0).AddPoint(side, side).AddPoint(0, side).AddPoint(0, 0);
    for (auto _ : state) {
        std::vector<RingChain> chains;
        ClearRegion(ring_checks::RegionPaths({square}, {}), 0.0, step, 0.002, chains);
        benchmark::DoNotOptimize(chains.size());
    }
    state.counters["rings_per_s"] = benchmark::Counter(levels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OffsetRingsOneLongChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
