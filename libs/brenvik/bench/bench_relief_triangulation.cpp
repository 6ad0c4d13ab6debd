// Adaptive export triangulation of a relief made from a 2000 x 2000 picture:
// smooth bumps with a little noise, the shape a scanned or rendered height
// map has. The plain scan reads every cell every pass, so it is measured on a
// smaller grid only, beside the maximum tree on the same grid. Peak memory is
// the process's high-water mark: run one case at a time (--benchmark_filter)
// to read it per case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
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

// The refinement as "Save as 3D" runs it at the largest relief (3464 x 3464
// cells), arguments: size, tolerance in micrometres, and the percent of a
// whole run's asks at which the caller says stop (0: no stop). Counters of
// a whole run: the time before the first ask of the stop query, the longest
// time between two asks (a Cancel heard before every pass and within a large
// pass) and between two previews (a notice heard only
// when the preview lets the toolkit run); with a stop: how long the
// refinement went on after it.
void BM_TriangulateAnswer(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    static std::map<std::pair<long, long>, std::int64_t> wholeQueries;
    const auto relief = BumpsWithNoise(int(state.range(0)));
    const double tolerance = state.range(1) / 1000.0;
    const auto key = std::make_pair(long(state.range(0)), long(state.range(1)));
    const std::int64_t stopAt = state.range(2) > 0 && wholeQueries.count(key)
                                    ? wholeQueries[key] * state.range(2) / 100
                                    : -1;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    double betweenQueries = 0, betweenPreviews = 0, firstQuery = -1;
    Clock::time_point stopped;
    ReliefTriangulation result;
    std::int64_t queries = 0;
    for (auto _ : state) {
        queries = 0;
        Clock::time_point queried = Clock::now(), previewed = queried;
        result = TriangulateRelief(
            *relief, tolerance,
            [&] {
                const auto now = Clock::now();
                if (firstQuery < 0)
                    firstQuery = seconds(queried, now);
                else
                    betweenQueries = std::max(betweenQueries, seconds(queried, now));
                queried = now;
                if (queries++ != stopAt)
                    return false;
                stopped = now;
                return true;
            },
            [&](DelaunaySubdivision& mesh) {
                std::size_t edges = 0;
                mesh.ForEachEdge([&](const Point&, const Point&) { ++edges; });
                benchmark::DoNotOptimize(edges);
                const auto now = Clock::now();
                betweenPreviews = std::max(betweenPreviews, seconds(previewed, now));
                previewed = now;
            });
    }
    const auto returned = Clock::now();
    state.counters["passes"] = double(result.passes);
    if (stopAt < 0) {
        wholeQueries[key] = queries;
        state.counters["before_first_query_s"] = firstQuery;
        state.counters["between_queries_s"] = betweenQueries;
        state.counters["between_previews_s"] = betweenPreviews;
    } else {
        state.counters["after_stop_s"] = seconds(stopped, returned);
    }
}
BENCHMARK(BM_TriangulateAnswer)
    ->ArgNames({"size", "tol_um", "percent"})
    ->Args({3464, 200, 0})
    ->Args({3464, 200, 10})
    ->Args({3464, 200, 50})
    ->Args({3464, 200, 90})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
