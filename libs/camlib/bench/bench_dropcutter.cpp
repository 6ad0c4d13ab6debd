// Drop-cutter throughput on a terrain: a ball of diameter 3 dropped on a
// regular XY grid of step 0.1 over the model's box grown by the diameter, on
// one thread and on all cores. The model is a binary STL from the shared
// benchmark folder (BENCH_DATA_DIR, or the environment variable of that name).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bv/progress.h"
#include "camlib/cl_net.h"
#include "drop_cutter_grid.h"

namespace {

std::string DataDir()
{
    if (const char* env = std::getenv("BENCH_DATA_DIR"))
        return env;
    return BENCH_DATA_DIR;
}

constexpr double kDiameter = 3.0;
constexpr double kStep = 0.1;

struct Job {
    benchdrop::Model model;
    benchdrop::DropLayout layout;
};

const Job* LoadJob()
{
    static std::unique_ptr<Job> job = [] {
        auto j = std::make_unique<Job>();
        j->model.facets = benchdrop::ReadBinaryStl(DataDir() + "/mount_rush.stl");
        if (j->model.facets.empty())
            return j;
        benchdrop::BuildGrid(j->model, kDiameter);
        benchdrop::LayOut(j->model.box, kStep, kDiameter, j->layout);
        return j;
    }();
    return job.get();
}

void BM_DropCutterMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->model.grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    const int threads = static_cast<int>(state.range(0)) > 0 ? static_cast<int>(state.range(0))
                                                              : static_cast<int>(std::thread::hardware_concurrency());
    const bv::cl_cutter cutter = benchdrop::Ball(kDiameter);
    const long long points = job->layout.Points();
    double seconds = 0.0;
    for (auto _ : state) {
        std::vector<double> sums;
        seconds = benchdrop::DropAll(*job->model.grid, job->layout, cutter, threads, sums);
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points) * state.iterations(),
                                                        benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    std::printf("triangles %zu points %lld build_s %.3f drop_s %.3f points_per_s %.0f threads %d\n",
                job->model.facets.size(), points, job->model.buildSeconds, seconds,
                static_cast<double>(points) / seconds, threads);
}
BENCHMARK(BM_DropCutterMountRush)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The grid's own cost: filling and sorting the buckets for the same model.
void BM_BuildGridMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->model.grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    for (auto _ : state) {
        auto grid = benchdrop::MakeGrid(job->model.facets, job->model.box, kDiameter);
        benchmark::DoNotOptimize(grid.get());
    }
}
BENCHMARK(BM_BuildGridMountRush)->Unit(benchmark::kMillisecond)->UseRealTime();

// A wavy terrain of side x side quads of 0.5 and one facet 100 m away, the
// ball dropped once a quad over the terrain alone: the drops should cost the
// same with the stray facet as without it (argument 1 or 0), and grow with
// the terrain's facets.
void BM_DropCutterStrayFacet(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const double step = 0.5;
    std::vector<benchdrop::Facet> facets;
    const auto at = [step](int i, int j) {
        const double x = i * step, y = j * step;
        return Point(x, y, 2.0 * std::sin(x / 3.0) * std::cos(y / 4.0));
    };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            facets.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            facets.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    benchdrop::Model model;
    model.facets = facets;
    benchdrop::BuildGrid(model, kDiameter);
    benchdrop::DropLayout layout;
    benchdrop::LayOut(model.box, step, 0.0, layout);
    if (state.range(1) != 0) {
        const Point far(1e5, 1e5, 0);
        model.facets.push_back({far, far + Point(1, 0, 0), far + Point(0, 1, 0)});
        benchdrop::BuildGrid(model, kDiameter);
    }
    const bv::cl_cutter cutter = benchdrop::Ball(kDiameter);
    for (auto _ : state) {
        std::vector<double> sums;
        benchdrop::DropAll(*model.grid, layout, cutter, 1, sums);
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["facets"] = static_cast<double>(model.facets.size());
    state.counters["cells"] = static_cast<double>(model.grid->GetFilledCells());
    state.counters["most_in_a_cell"] = static_cast<double>(model.grid->GetMostTrianglesInACell());
}
BENCHMARK(BM_DropCutterStrayFacet)
    ->ArgsProduct({{100, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A fibre net over the same model with the same ball: rows dropped once,
// columns taken from the rows, every fibre refined.
void BM_NetBuildMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->model.grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    const bv::cl_cutter cutter = benchdrop::Ball(kDiameter);
    const double spacing = static_cast<double>(state.range(0)) / 100.0;
    std::size_t points = 0;
    for (auto _ : state) {
        bv::cl_net net(0.001);
        net.Build(job->model.grid, job->model.box, spacing, spacing / 5, &cutter, job->model.box.min.z - kDiameter, 0.0001,
                  bv::progress::Create());
        points = net.GetMemoryUse() / 16;
    }
    state.counters["fibre_points"] = static_cast<double>(points);
}
BENCHMARK(BM_NetBuildMountRush)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
