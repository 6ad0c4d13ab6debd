// What a parallel-for costs when every call makes and joins its own pool:
// waterline runs one call per level, so this overhead repeats.

#include <benchmark/benchmark.h>

#include <atomic>

#include "camlib/Tuning.h"

namespace {

void BM_RunParallelForEmptyBody(benchmark::State& state)
{
    std::atomic<int> sum{0};
    for (auto _ : state)
        RunParallelFor(int(state.range(0)), [&sum](int begin, int end) { sum += end - begin; }, -1);
    benchmark::DoNotOptimize(sum.load());
}
BENCHMARK(BM_RunParallelForEmptyBody)->Arg(2)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
