// Cutout generation on a 200 x 200 x 20 block at three tolerances with a flat
// and a ball end mill of 6 mm: the time is dominated by the net, whose size
// and the process's peak memory are reported beside it. Peak memory is a
// high-water mark: run one case at a time (--benchmark_filter) to read it.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "../../bv/bench/peak_memory.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/bvOp2D.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "cutout_meshes.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"

namespace {

std::shared_ptr<CTool> Tool(bool ball)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetDiameter(6.0);
    tool->SetShaftDiameter(6.0);
    tool->SetFluteLength(25.0);
    tool->SetOverallLength(60.0);
    tool->SetCornerRadius(ball ? 3.0 : 0.0);
    return tool;
}

// Arguments: tolerance in micrometres, ball (1) or flat (0).
void BM_CutoutGenerate(benchmark::State& state)
{
    const double tolerance = state.range(0) / 1000.0;
    const bool ball = state.range(1) != 0;
    const cltest::KitFixture block = cltest::CutoutSquare(200.0, 20.0);
    const auto model = cltest::MakeGrid(block.triangles, 8.0);
    const auto region = cltest::SquareRegion(block.stock.min.x, block.stock.min.y, block.stock.max.x,
                                             block.stock.max.y);
    std::shared_ptr<bv::cl_net> net;
    bvOp2D op;
    op.SetTool(Tool(ball));
    op.SetTolerance(Dimension::FromMM(tolerance));
    op.SetStepdown(Dimension::FromMM(5.0));
    // The net prints its memory use; keep the benchmark's table readable.
    std::ostringstream quiet;
    auto* saved = std::cout.rdbuf(quiet.rdbuf());
    for (auto _ : state) {
        net = std::make_shared<bv::cl_net>(0.001);
        benchmark::DoNotOptimize(op.Generate(model, net, block.stock, region, Point(0, 0, 0),
                                             bv::progress::Create()));
    }
    std::cout.rdbuf(saved);
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["net_MB"] = net->GetMemoryUse() / 1048576.0;
    state.counters["fibres"] = static_cast<double>(net->xFibres.size() + net->yFibres.size());
    state.counters["moves"] = static_cast<double>(op.GetMoves().size());
}
BENCHMARK(BM_CutoutGenerate)
    ->ArgsProduct({{100, 25, 5}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
