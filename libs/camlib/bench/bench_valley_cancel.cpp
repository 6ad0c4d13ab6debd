// What looking at Cancel costs the valley work of pencil finishing and the
// cutout: a contour's probes and lifts dropped through the cancelling target
// or straight onto the model, a trace with and without its stride hook, and
// a bend search with and without its progress. Argument 1 looks, 0 does not.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CancelPoll.h"
#include "bv/progress.h"
#include "camlib/MatSideTracer.h"
#include "camlib/PencilContours.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "cl_test_support.h"
#include "mesh_test_support.h"

namespace {

// Runs the same work with and without the cancel check, so the difference between the two
// arguments is the price of looking. Inputs are built before the timed loops, and nothing here
// cancels a progress, so the checks run without cutting the work short. The drops switch the
// target behind one reference, the trace its hook and the bend search its progress pointer.
void BM_PencilContourDrops(benchmark::State& state)
{
    const bool polled = state.range(0) != 0;
    // A V valley along x, its points zig-zagging across the bottom.
    static const auto model = cltest::MakeGrid(
        cltest::MakeHeightField(-20, -20, 0.5, 80, [](double, double y) { return std::fabs(y); }), 2.0);
    const bv::cl_cutter ball(1.0, 1.0, 1.0, 10.0, 1.0, 0.0);
    ProjectedPointChain chain;
    for (int k = 0; k < 500; ++k)
        chain.emplace_back(Point(-15.0 + k * 0.01, (k % 2) * 0.02, 0.0));
    const PencilContourLimits limits{-3.0, 0.005, 1.0, 0.05};
    const auto progress = bv::progress::Create();
    const cam::CancellingTarget cancelling(*model, *progress, 256);
    // The cast gives both arms a common base type, so target refers to one of the two existing
    // objects and nothing is copied.
    const cam::DropCutterTarget& target = polled ? static_cast<const cam::DropCutterTarget&>(cancelling) : *model;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessContour(chain, ball, target, limits));
}
BENCHMARK(BM_PencilContourDrops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TraceBends(benchmark::State& state)
{
    const bool hooked = state.range(0) != 0;
    ProjectedPointChain input;
    for (int line = 0; line < 500; ++line)
        for (int k = 0; k < 400; ++k) {
            ProjectedPoint p(Point(k * 0.1, line * 1.0, 0.0));
            p.SetKind(1 + (k + line) % 4);
            input.push_back(p);
        }
    const auto progress = bv::progress::Create();
    const MatSideTracer::StrideHook hook = [&progress](std::size_t taken, std::size_t total) {
        // Both counts are integers; without the casts the quotient would stay 0 until taken
        // reached total.
        progress->SetFraction(static_cast<double>(taken) / static_cast<double>(total));
        progress->CheckCancel();
    };
    for (auto _ : state) {
        // Keeps the copy of the 200,000 points out of the measured time.
        state.PauseTiming();
        ProjectedPointChain points = input;
        TracedContourList out;
        state.ResumeTiming();
        MatSideTracer tracer;
        tracer.Trace(points, out, 0.15, hooked ? hook : MatSideTracer::StrideHook{});
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_TraceBends)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindBends(benchmark::State& state)
{
    const bool stepped = state.range(0) != 0;
    bv::cl_net net(0.001);
    for (int f = 0; f < 1000; ++f) {
        std::vector<ProjectedPoint> x, y;
        for (int k = 0; k < 1000; ++k) {
            // Z alternates between 0 and 0.1 at a spacing of 0.1, so the profile climbs and falls
            // at 45 degrees and turns by 90 at every inner point.
            const double z = (k % 2) * 0.1;
            x.emplace_back(Point(k * 0.1, f * 0.1, z));
            y.emplace_back(Point(f * 0.1, k * 0.1, z));
            x.back().SetMarked(false);
            y.back().SetMarked(false);
        }
        net.xFibres.push_back(std::move(x));
        net.yFibres.push_back(std::move(y));
    }
    const auto progress = bv::progress::Create();
    for (auto _ : state) {
        // The net is reused, so bends left by the previous search are cleared first.
        net.ClearBends();
        ProjectedPointChain bends;
        net.FindBends(bends, 15.0, stepped ? progress.get() : nullptr);
        benchmark::DoNotOptimize(bends.size());
    }
}
BENCHMARK(BM_FindBends)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
