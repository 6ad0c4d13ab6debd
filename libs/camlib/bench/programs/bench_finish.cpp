// bench_finish FILE.stl DIAMETER STEPOVER STEPDOWN TOLERANCE THREADS
//
// Reads a binary STL, builds its bucket grid and runs the composite finishing
// operation (waterline, raster along X, pencil) with a ball of the given
// diameter over the model's box, on one shared net as a setup would, and
// prints one line:
//   triangles N net_builds N waterline_s S parallel_s S pencil_s S contours N moves N threads N
// net_builds counts the samplings of the shared net: the waterline and the
// pencil ask for the same net, so 1 is the goal. THREADS 0 takes every
// hardware thread. The phases' own timing lines go to stdout first.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpWaterline.h"
#include "camlib/cl_net.h"
#include "bench_args.h"
#include "drop_cutter_grid.h"

namespace {

bool Number(const char* text, double& value)
{
    return benchargs::ParseDouble(text, value) && value > 0;
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "bench_finish: %s\nusage: bench_finish FILE.stl DIAMETER STEPOVER STEPDOWN TOLERANCE THREADS\n",
                 why);
    return 2;
}

std::shared_ptr<CTool> BallTool(double diameter)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetDiameter(diameter);
    tool->SetShaftDiameter(diameter);
    tool->SetCornerRadius(diameter / 2);
    tool->SetFluteLength(4 * diameter);
    tool->SetOverallLength(8 * diameter);
    return tool;
}

// When each of the composite's three progress children is done, seen from a
// watching thread: the composite finishes child 0 after the waterline and
// child 1 after the raster.
struct PhaseClock {
    using clock = std::chrono::steady_clock;
    clock::time_point start = clock::now();
    double done[2] = {0.0, 0.0};
    std::atomic<bool> stop{false};

    void Watch(const std::shared_ptr<bv::progress>& progress)
    {
        while (!stop) {
            if (progress->GetChildCount() == 3)
                for (int i = 0; i < 2; ++i)
                    if (done[i] == 0.0 && progress->GetChild(i)->IsDone())
                        done[i] = std::chrono::duration<double>(clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        return Usage("six arguments expected");
    double diameter = 0, stepover = 0, stepdown = 0, tolerance = 0;
    if (!Number(argv[2], diameter) || !Number(argv[3], stepover) || !Number(argv[4], stepdown) ||
        !Number(argv[5], tolerance))
        return Usage("DIAMETER, STEPOVER, STEPDOWN and TOLERANCE must be numbers above 0");
    int threads = 0;
    if (!benchargs::ParseThreads(argv[6], threads))
        return Usage("THREADS must be a whole number, 0 for every hardware thread");

    benchdrop::Model model;
    if (!benchdrop::LoadModel(argv[1], diameter, model))
        return Usage("no triangles read: FILE.stl must be a binary STL");

    bvOpFinish finish;
    finish.SetTool(BallTool(diameter));
    finish.SetTolerance(Dimension::FromMM(tolerance));
    finish.SetStepover(Dimension::FromMM(stepover));
    finish.SetStepdown(Dimension::FromMM(stepdown));

    const BoundingBox box = model.box;
    CPolylinef square(Pointf(box.min.x, box.min.y, 0), Pointf(box.max.x, box.min.y, 0),
                      Pointf(box.max.x, box.max.y, 0), Pointf(box.min.x, box.max.y, 0));
    const MachineRegion::Polylines region(std::vector<CPolylinef>{square});
    auto net = std::make_shared<bv::cl_net>(tolerance);
    auto progress = bv::progress::Create();

    SharedParallelPool pool(threads);
    PhaseClock clock;
    std::thread watcher([&] { clock.Watch(progress); });
    const bool ok = finish.Generate(model.grid, net, box, region, Point(0, 0, 0), progress);
    const double total = std::chrono::duration<double>(PhaseClock::clock::now() - clock.start).count();
    clock.stop = true;
    watcher.join();
    if (!ok)
        return Usage("the composite did not finish");

    const std::size_t moves = finish.GetWaterline().GetMoves().size() + finish.GetParallel().GetMoves().size() +
                              finish.GetPencil().GetMoves().size();
    std::printf("triangles %zu net_builds %llu waterline_s %.3f parallel_s %.3f pencil_s %.3f contours %d moves %zu "
                "threads %d\n",
                model.facets.size(), static_cast<unsigned long long>(net->GetBuildCount()), clock.done[0],
                clock.done[1] - clock.done[0], total - clock.done[1], finish.GetPencil().GetLastRunFigures().contours,
                moves, threads);
    return 0;
}
