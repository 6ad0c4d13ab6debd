// Drop-cutter throughput on a terrain: a ball of diameter 3 dropped on a
// regular XY grid of step 0.1 over the model's box grown by the diameter, on
// one thread and on all cores. The model is a binary STL from the shared
// benchmark folder (BENCH_DATA_DIR, or the environment variable of that name).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/ThreadPool.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {

struct Facet {
    Point a, b, c;
};

// Binary STL: an 80-byte header, a 32-bit count, then 50-byte records
// (normal, three corners, attribute word), little-endian floats.
std::vector<Facet> ReadBinaryStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[80];
    std::uint32_t count = 0;
    if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4))
        return {};
    in.seekg(0, std::ios::end);
    const auto bytes = static_cast<std::uint64_t>(in.tellg());
    if (bytes < 84 + 50ull * count)
        return {};
    in.seekg(84);
    std::vector<Facet> facets;
    facets.reserve(count);
    char record[50];
    for (std::uint32_t k = 0; k < count && in.read(record, 50); ++k) {
        float v[12];
        std::memcpy(v, record, sizeof v);
        facets.push_back({Point(v[3], v[4], v[5]), Point(v[6], v[7], v[8]), Point(v[9], v[10], v[11])});
    }
    return facets;
}

std::string DataDir()
{
    if (const char* env = std::getenv("BENCH_DATA_DIR"))
        return env;
    return BENCH_DATA_DIR;
}

constexpr double kDiameter = 3.0;
constexpr double kStep = 0.1;

struct Job {
    std::vector<Facet> facets;
    BoundingBox box;
    std::shared_ptr<bv::cl_geometry> grid;
    double buildSeconds = 0.0;
    int columns = 0, rows = 0;
};

const Job* LoadJob()
{
    static std::unique_ptr<Job> job = [] {
        auto j = std::make_unique<Job>();
        j->facets = ReadBinaryStl(DataDir() + "/mount_rush.stl");
        for (const Facet& f : j->facets) {
            j->box.Extend(f.a);
            j->box.Extend(f.b);
            j->box.Extend(f.c);
        }
        if (j->facets.empty())
            return j;
        const auto start = std::chrono::steady_clock::now();
        j->grid = bv::cl_geometry::Create(j->box, static_cast<int>(j->facets.size()), 1e-6, kDiameter, false);
        for (const Facet& f : j->facets)
            j->grid->AddTriangle(f.a, f.b, f.c, 0);
        j->grid->Build(nullptr);
        j->buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Point size = j->box.GetSize();
        j->columns = static_cast<int>(std::floor((size.x + 2 * kDiameter) / kStep + 1e-9)) + 1;
        j->rows = static_cast<int>(std::floor((size.y + 2 * kDiameter) / kStep + 1e-9)) + 1;
        return j;
    }();
    return job.get();
}

void DropRows(const Job& job, const bv::cl_cutter& cutter, int r0, int r1, double& sum)
{
    const double x0 = job.box.min.x - kDiameter, y0 = job.box.min.y - kDiameter;
    const double z0 = job.box.min.z - kDiameter;
    double s = 0.0;
    for (int r = r0; r < r1; ++r) {
        for (int c = 0; c < job.columns; ++c) {
            ProjectedPoint p(Point(x0 + c * kStep, y0 + r * kStep, z0));
            job.grid->DropCutter(p, cutter, 0);
            s += p.p.z;
        }
    }
    sum = s;
}

void BM_DropCutterMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    const int threads = static_cast<int>(state.range(0)) > 0 ? static_cast<int>(state.range(0))
                                                              : static_cast<int>(std::thread::hardware_concurrency());
    const bv::cl_cutter cutter = bv::MakeCutterFromValues(kDiameter / 2, kDiameter / 2, 0.0, 0.0, kDiameter / 2, 0.0);
    const long points = static_cast<long>(job->columns) * job->rows;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> sums(static_cast<std::size_t>(job->rows));
        if (threads == 1) {
            DropRows(*job, cutter, 0, job->rows, sums[0]);
        } else {
            bv::ThreadPool pool(threads);
            pool.ParallelFor(job->rows, [&](int r0, int r1) { DropRows(*job, cutter, r0, r1, sums[r0]); }, 1);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points) * state.iterations(),
                                                        benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    std::printf("triangles %zu points %ld build_s %.3f drop_s %.3f points_per_s %.0f threads %d\n",
                job->facets.size(), points, job->buildSeconds, seconds, points / seconds, threads);
}
BENCHMARK(BM_DropCutterMountRush)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The grid's own cost: filling and sorting the buckets for the same model.
void BM_BuildGridMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    for (auto _ : state) {
        auto grid = bv::cl_geometry::Create(job->box, static_cast<int>(job->facets.size()), 1e-6, kDiameter, false);
        for (const Facet& f : job->facets)
            grid->AddTriangle(f.a, f.b, f.c, 0);
        grid->Build(nullptr);
        benchmark::DoNotOptimize(grid.get());
    }
}
BENCHMARK(BM_BuildGridMountRush)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fibre net over the same model with the same ball: rows dropped once,
// columns taken from the rows, every fibre refined.
void BM_NetBuildMountRush(benchmark::State& state)
{
    const Job* job = LoadJob();
    if (!job->grid) {
        state.SkipWithError("mount_rush.stl not found: set BENCH_DATA_DIR");
        return;
    }
    const bv::cl_cutter cutter = bv::MakeCutterFromValues(kDiameter / 2, kDiameter / 2, 0.0, 0.0, kDiameter / 2, 0.0);
    const double spacing = static_cast<double>(state.range(0)) / 100.0;
    std::size_t points = 0;
    for (auto _ : state) {
        bv::cl_net net(0.001);
        net.Build(job->grid, job->box, spacing, spacing / 5, &cutter, job->box.min.z - kDiameter, 0.0001,
                  bv::progress::Create());
        points = net.GetMemoryUse() / 16;
    }
    state.counters["fibre_points"] = static_cast<double>(points);
}
BENCHMARK(BM_NetBuildMountRush)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
