// bench_rough FILE.stl DIAMETER STEPDOWN TOLERANCE THREADS [STOCK_TO_LEAVE]
//
// Reads a binary STL, builds the bucket grid, then runs conformal z-level
// roughing with a flat end mill of the given diameter over the model's box
// and prints one line:
//   triangles N levels N passes N moves N net_s S levels_s S peak_mb N kept_mb N threads N
// The net is built first, alone, so that net_s is its time; the roughing run
// reuses it and levels_s is the time of its levels (conformal projection
// included). The process is held to THREADS cores (0: every hardware thread)
// so that the net's own pool and the projection pools scale with it.
// peak_mb is the process's high-water mark, grid included; kept_mb is what the
// run still holds when it ends (its moves), so that peak_mb less kept_mb is
// what the run held beyond its result.

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpRough.h"
#include "camlib/cl_net.h"
#include "bench_args.h"
#include "drop_cutter_grid.h"

using benchargs::ParseDouble;

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "bench_rough: %s\nusage: bench_rough FILE.stl DIAMETER STEPDOWN TOLERANCE THREADS [STOCK_TO_LEAVE]\n", why);
    return 2;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The bytes the allocator has handed out and not had back.
double HeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the process on the first `threads` cores it may use.
void HoldToCores(int threads)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < threads; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    if (taken > 0)
        sched_setaffinity(0, sizeof(chosen), &chosen);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        return Usage("five or six arguments expected");
    double diameter = 0, stepdown = 0, tolerance = 0, stock = 0;
    int threads = 0;
    if (!ParseDouble(argv[2], diameter) || diameter <= 0)
        return Usage("DIAMETER must be a number above 0");
    if (!ParseDouble(argv[3], stepdown) || stepdown < 0.001)
        return Usage("STEPDOWN must be at least 0.001");
    if (!ParseDouble(argv[4], tolerance) || tolerance < 0.001)
        return Usage("TOLERANCE must be at least 0.001");
    if (!benchargs::ParseThreads(argv[5], threads))
        return Usage("THREADS must be a whole number, 0 for every hardware thread");
    if (argc == 7 && (!ParseDouble(argv[6], stock) || stock < 0))
        return Usage("STOCK_TO_LEAVE must be a number, 0 or above");
    HoldToCores(threads);

    benchdrop::Model model;
    if (!benchdrop::LoadModel(argv[1], diameter, model))
        return Usage("no triangles read: FILE.stl must be a binary STL");

    const BoundingBox& b = model.box;
    CPolylinef outline(Pointf(b.min.x, b.min.y, 0), Pointf(b.max.x, b.min.y, 0), Pointf(b.max.x, b.max.y, 0),
                       Pointf(b.min.x, b.max.y, 0));
    const MachineRegion::Polylines region(std::vector<CPolylinef>{outline});
    const BoundingBox machining(Point(b.min.x, b.min.y, b.min.z - 1), Point(b.max.x, b.max.y, b.max.z + 1));

    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetDiameter(diameter);
    tool->SetShaftDiameter(diameter);
    tool->SetFluteLength(std::max(diameter * 3, b.GetSize().z + 2));
    tool->SetOverallLength(tool->GetFluteLength() + diameter * 5);
    bvOpRough op;
    op.SetTool(tool);
    op.SetStepover(Dimension::FromMM(diameter / 2));
    op.SetStepdown(Dimension::FromMM(stepdown));
    op.SetTolerance(Dimension::FromMM(tolerance));
    op.SetStockToLeave(Dimension::FromMM(stock));
    op.SetConformal(true);

    // The net the run will ask for, built alone for its time.
    const bv::cl_cutter cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    const double spacing =
        std::max(cutter.RadiusAtHeight(tolerance) / std::sqrt(2.0), 2 * tolerance / GetSampleDivisor());
    auto net = std::make_shared<bv::cl_net>(tolerance);
    auto start = std::chrono::steady_clock::now();
    if (!net->Build(model.grid, machining, spacing, tolerance / GetSampleDivisor(), &cutter, machining.min.z,
                    tolerance, bv::progress::Create()))
        return Usage("the net was not built");
    const double netSeconds = Since(start);

    const double heapBefore = HeapMegabytes();
    start = std::chrono::steady_clock::now();
    if (!op.Generate(model.grid, net, machining, region, Point(0, 0, 0), bv::progress::Create()))
        return Usage("the run did not finish");
    const double levelSeconds = Since(start);
    const double keptMegabytes = HeapMegabytes() - heapBefore;

    long long levels = 0, passes = 0;
    for (const auto& move : op.GetMoves()) {
        if (dynamic_cast<const CCommentMove*>(move.get()))
            ++levels;
        else if (dynamic_cast<const CRetractMove*>(move.get()))
            ++passes;
    }
    std::printf("triangles %zu levels %lld passes %lld moves %zu net_s %.3f levels_s %.3f peak_mb %.0f kept_mb %.0f threads %d\n",
                model.facets.size(), levels, passes, op.GetMoves().size(), netSeconds, levelSeconds,
                PeakMegabytes(), keptMegabytes, threads);
    return 0;
}
