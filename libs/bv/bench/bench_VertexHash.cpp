// Welding the corners of a triangulated height grid, as a mesh import does:
// every vertex is shared by up to six facets.
#include "bv/VertexHash.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void WeldGrid(benchmark::State& state)
{
    const auto facets = static_cast<long>(state.range(0));
    const int n = static_cast<int>(std::sqrt(facets / 2.0));  // cells per side
    std::vector<Point> corners;
    corners.reserve(static_cast<std::size_t>(n) * n * 6);
    auto at = [](int i, int j) { return Point(i * 0.1, j * 0.1, std::sin(i * 0.01) * std::cos(j * 0.013)); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (const Point& p : {a, b, c, a, c, d})
                corners.push_back(p);
        }
    for (auto _ : state) {
        VertexHash hash(0.0025, 50000);
        for (const Point& p : corners)
            benchmark::DoNotOptimize(hash.FindOrAdd(p));
        state.counters["vertices"] = static_cast<double>(hash.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(corners.size()));
}

BENCHMARK(WeldGrid)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
