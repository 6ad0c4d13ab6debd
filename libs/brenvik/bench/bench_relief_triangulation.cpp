// Adaptive export triangulation of a relief made from a 2000 x 2000 picture:
// smooth bumps with a little noise, the shape a scanned or rendered height
// map has. The plain scan reads every cell every pass, so it is measured on a
// smaller grid only, beside the maximum tree on the same grid. Peak memory is
// the process's high-water mark: run one case at a time (--benchmark_filter)
// to read it per case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "../../bv/bench/peak_memory.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefTriangulation.h"

namespace {

std::shared_ptr<bvReliefModel> BumpsWithNoise(int size)
{
    auto relief = std::make_shared<bvReliefModel>();
    ReliefImage image(size, size);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-2, 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = 12.0 * x / size, v = 9.0 * y / size;
            const double level = 127.5 + 110.0 * std::sin(u) * std::cos(v) + noise(random);
            const auto g = static_cast<unsigned char>(std::clamp(level, 0.0, 255.0));
            image.SetRGB(x, y, g, g, g);
        }
    // 0.05 mm pixels and 5 mm depth: one grey level is about 0.02 mm.
    relief->SetImage(image, 0.05, 5.0, false, nullptr);
    return relief;
}

// Arguments: grid size, tolerance in micrometres, 1 for the plain scan.
void BM_TriangulateRelief(benchmark::State& state)
{
    const auto relief = BumpsWithNoise(int(state.range(0)));
    const double tolerance = state.range(1) / 1000.0;
    const auto scan = state.range(2) ? ReliefScan::Plain : ReliefScan::MaximumTree;
    ReliefTriangulation result;
    for (auto _ : state)
        result = TriangulateRelief(*relief, tolerance, [] { return false; }, nullptr, scan);
    std::vector<PointTriangle> triangles;
    if (result.triangulation)
        result.triangulation->GetTriangles(triangles, true);
    state.counters["passes"] = double(result.passes);
    state.counters["insertions"] = double(result.chosen.size());
    state.counters["triangles"] = double(triangles.size());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_TriangulateRelief)
    ->ArgNames({"size", "tol_um", "plain"})
    ->Args({2000, 200, 0})
    ->Args({2000, 50, 0})
    ->Args({400, 200, 0})
    ->Args({400, 200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
