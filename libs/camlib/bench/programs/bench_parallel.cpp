// bench_parallel FILE.stl DIAMETER STEPOVER TOLERANCE DIRECTION THREADS
//
// Reads a binary STL, builds the bucket grid, runs parallel finishing with a
// ball of the given diameter over the model's box (direction 0 along X, 1
// along Y, 2 both) and prints one line:
//   triangles N passes N points N paths N region_s S project_s S refine_s S
//   link_s S peak_mb N threads N
// THREADS 0 takes every hardware thread (a pool has at least two workers).
// peak_mb is the process's high-water mark, grid included.

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpParallelFinish.h"
#include "bench_args.h"
#include "drop_cutter_grid.h"

using benchargs::ParseDouble;
using benchargs::ParseInt;

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "bench_parallel: %s\nusage: bench_parallel FILE.stl DIAMETER STEPOVER TOLERANCE DIRECTION THREADS\n",
                 why);
    return 2;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        return Usage("six arguments expected");
    double diameter = 0, stepover = 0, tolerance = 0;
    int direction = 0, threads = 0;
    if (!ParseDouble(argv[2], diameter) || diameter <= 0)
        return Usage("DIAMETER must be a number above 0");
    if (!ParseDouble(argv[3], stepover) || stepover < 0.001)
        return Usage("STEPOVER must be at least 0.001");
    if (!ParseDouble(argv[4], tolerance) || tolerance < 0.001)
        return Usage("TOLERANCE must be at least 0.001");
    if (!ParseInt(argv[5], direction) || direction < 0 || direction > 2)
        return Usage("DIRECTION must be 0, 1 or 2");
    if (!benchargs::ParseThreads(argv[6], threads))
        return Usage("THREADS must be a whole number, 0 for every hardware thread");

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
    tool->SetCornerRadius(diameter / 2);
    tool->SetShaftDiameter(diameter);
    tool->SetFluteLength(std::max(diameter * 3, b.GetSize().z + 2));
    tool->SetOverallLength(tool->GetFluteLength() + diameter * 5);
    bvOpParallelFinish op;
    op.SetTool(tool);
    op.SetStepover(Dimension::FromMM(stepover));
    op.SetTolerance(Dimension::FromMM(tolerance));
    op.SetDirection(direction);

    // Every parallel step of the run goes through this pool of the asked size.
    SharedParallelPool pool(threads);
    if (!op.Generate(model.grid, nullptr, machining, region, Point(0, 0, 0), bv::progress::Create()))
        return Usage("the run did not finish");
    const bvOpParallelFinish::RunFigures& f = op.GetLastRunFigures();
    std::printf("triangles %zu passes %d points %lld paths %d region_s %.3f project_s %.3f refine_s %.3f link_s %.3f "
                "peak_mb %.0f threads %d\n",
                model.facets.size(), f.passes, f.points, f.paths, f.regionSeconds, f.projectSeconds, f.refineSeconds,
                f.linkSeconds, PeakMegabytes(), threads);
    return 0;
}
