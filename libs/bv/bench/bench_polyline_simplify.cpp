// Simplification of long polylines: noisy lines (the pre-pass thins them above 100,000
// points), spirals (every point a corner) and fine circles, at the tolerances callers use,
// the 2-D form on circles, and how long a cancel takes to be noticed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/progress.h"

namespace {

CPolyline NoisyLine(int n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
    CPolyline p;
    p.Reserve(n);
    for (int i = 0; i < n; ++i)
        p.Add(i * 0.01, noise(rng), 0.0);
    return p;
}

CPolyline Spiral(int n)
{
    CPolyline p;
    p.Reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.01;
        p.Add((1.0 + a) * std::cos(a), (1.0 + a) * std::sin(a), 0.0);
    }
    return p;
}

CPolyline Circle(int n)
{
    CPolyline p;
    p.Reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        p.Add(50.0 * std::cos(a), 50.0 * std::sin(a), 0.0);
    }
    return p;
}

template <CPolyline (*Make)(int)>
void BM_Simplify(benchmark::State& state)
{
    const CPolyline input = Make(static_cast<int>(state.range(0)));
    const double tolerance = state.range(1) == 0 ? 1e-8 : 0.002;
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CPolyline p = input;
        state.ResumeTiming();
        removed = p.Simplify(tolerance);
        benchmark::DoNotOptimize(removed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["removed"] = removed;
}

void BM_Simplify2d(benchmark::State& state)
{
    const CPolyline2d input(Circle(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        CPolyline2d p = input;
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.Simplify(0.002));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Time from Cancel to the simplification's return, reported as the iteration time.
void BM_CancelLatency(benchmark::State& state)
{
    const CPolyline input = NoisyLine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CPolyline p = input;
        auto progress = bv::progress::Create();
        std::thread worker([&] { p.Simplify(0.002, progress); });
        while (!progress->TakeActivity())
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        progress->Cancel();
        worker.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}

void SizesAndTolerances(benchmark::internal::Benchmark* b)
{
    for (int n : {10'000, 100'000, 100'001, 1'000'000, 10'000'000})
        for (int tol : {0, 1})
            b->Args({n, tol});
    b->Unit(benchmark::kMillisecond);
}

// A spiral splits off one corner at a time, so its cost grows with the square of its
// length: kept to the sizes where the pre-pass threshold matters.
void SpiralSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {10'000, 100'000, 100'001})
        for (int tol : {0, 1})
            b->Args({n, tol});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Simplify, NoisyLine)->Apply(SizesAndTolerances);
BENCHMARK_TEMPLATE(BM_Simplify, Spiral)->Apply(SpiralSizes);
BENCHMARK_TEMPLATE(BM_Simplify, Circle)->Apply(SizesAndTolerances);
BENCHMARK(BM_Simplify2d)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelLatency)->Arg(10'000'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
