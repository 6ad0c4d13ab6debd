// Joining many open edge chains into the edge list, as for engraved text or a
// plate with many slots: each chain is a short segment of a closed outline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bv/PolygonObject.h"

namespace {

std::vector<CPolylinef> Segments(int outlines)
{
    std::vector<CPolylinef> chains;
    const int sides = 12;
    for (int k = 0; k < outlines; ++k) {
        const float cx = float(k % 200) * 10, cy = float(k / 200) * 10;
        for (int s = 0; s < sides; ++s) {
            const double a0 = 2 * M_PI * s / sides, a1 = 2 * M_PI * (s + 1) / sides;
            chains.emplace_back(Pointf(cx + 3 * float(std::cos(a0)), cy + 3 * float(std::sin(a0)), 0),
                                Pointf(cx + 3 * float(std::cos(a1)), cy + 3 * float(std::sin(a1)), 0));
        }
    }
    return chains;
}

void BM_BuildEdgesManyChains(benchmark::State& state)
{
    const std::vector<CPolylinef> open = Segments(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bvPolygonObject object(0, {}, open, {});
        object.BuildEdges(true);
        benchmark::DoNotOptimize(object.GetEdges()->size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(open.size()));
}
BENCHMARK(BM_BuildEdgesManyChains)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
