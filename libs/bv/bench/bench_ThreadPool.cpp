// Overhead of ParallelFor: jobs, locking and waking, with bodies that do
// (almost) nothing, against the same tiny loop run serially.
#include "bv/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ParallelForEmpty(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    bv::ThreadPool pool;
    for (auto _ : state)
        pool.ParallelFor(n, [](int, int) {}, -1);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["threads"] = pool.GetThreadCount();
}

// Each index writes one element, as the row loops of the grids do.
void BM_ParallelForTiny(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> out(n);
    bv::ThreadPool pool;
    for (auto _ : state) {
        pool.ParallelFor(n, [&out](int s, int e) {
            for (int i = s; i < e; ++i)
                out[i] = static_cast<float>(i) * 0.5f + 1.0f;
        }, -1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SerialTiny(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> out(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<float>(i) * 0.5f + 1.0f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// What a computation pays for making its own pool, as RunParallelFor does.
void BM_PoolPerCall(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bv::ThreadPool pool;
        pool.ParallelFor(n, [](int, int) {}, -1);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_ParallelForEmpty)->RangeMultiplier(10)->Range(1000, 10000000)->UseRealTime();
BENCHMARK(BM_ParallelForTiny)->RangeMultiplier(10)->Range(1000, 10000000)->UseRealTime();
BENCHMARK(BM_SerialTiny)->RangeMultiplier(10)->Range(1000, 10000000);
BENCHMARK(BM_PoolPerCall)->RangeMultiplier(10)->Range(1000, 1000000)->UseRealTime();
