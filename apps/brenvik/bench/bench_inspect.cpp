// bench_inspect FILE.stl [POST.con] [STEPOVER_MM]
//
// The inspection's work without windows, phase by phase, on a binary STL
// (millimetres): calculating a parallel finish and a cutout, the cancel
// latency of the calculation, the machining times and the display polylines
// (both rebuilt on the GUI thread at every setup change and tick), writing
// G-code through a shipped definition, and the cut simulation. Prints
//   triangles N moves N calc_s S cancel_ms N times_s S display_s S write_s S sim_s S peak_mb N
// and then how long a Cancel pressed inside each phase takes to end the work
// (-1: the phase was never seen running; sim_mesh is the simulation's final
// mesh, once every move is cut), and whether every cancelled calculation and
// simulation left no result (the pencil's and the waterline's nets, at the
// roughing's fine tolerance, first):
//   cancel_ms pencil_net N waterline_net N
//   cancel_ms net N levels N projection N refinement N linking N gcode N sim N sim_mesh N unfinished yes|no

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../libs/bv/tests/quiet_progress_bar.h"
#include "PostsDir.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"
#include "camlib/PostOutput.h"
#include "commands/InspectPipeline.h"
#include "drop_cutter_grid.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A display nobody sees; it answers Cancel once `cancelAfter` has passed.
class TimedBar : public QuietProgressBar {
public:
    explicit TimedBar(double cancelAfter = -1) : start(Clock::now()), cancelAfter(cancelAfter) {}
    bool Update(unsigned) override
    {
        if (cancelAfter >= 0 && !cancelled && Seconds(start) >= cancelAfter) {
            cancelled = true;
            cancelledAt = Clock::now();
        }
        return !cancelled;
    }

    Clock::time_point start;
    double cancelAfter;
    bool cancelled = false;
    Clock::time_point cancelledAt;
};

// A display that answers Cancel at its first update after showing the phase
// named `phase`: the display is updated a few times a second, so the cancel
// lands at most one update into the phase.
class PhaseBar : public TimedBar {
public:
    explicit PhaseBar(std::wstring phase) : phase(std::move(phase)) {}
    bool Update(unsigned) override
    {
        if (seen && !cancelled) {
            cancelled = true;
            cancelledAt = Clock::now();
        }
        return !cancelled;
    }
    void SetMessage(std::wstring message) override { seen = seen || message == phase; }

    std::wstring phase;
    bool seen = false;
};

// Milliseconds from the cancel to the end of the calculation; -1 when the
// phase never showed. `unfinished` turns false when a cancelled run left an
// operation counted as calculated.
double CalculationCancelMs(CJob& job, const std::shared_ptr<CPolygonModel2>& model, const wchar_t* phase,
                           bool& unfinished)
{
    job.InvalidateToolpaths();
    auto bar = std::make_shared<PhaseBar>(phase);
    std::wstring error;
    const bool ok = job.Calculate(model, bar, error);
    if (!bar->cancelled)
        return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - bar->cancelledAt).count();
    bool allCalculated = true;
    for (const auto& op : job.GetSetup(0)->GetOps())
        allCalculated = allCalculated && !op->NeedsCalculation();
    if (ok || allCalculated)
        unfinished = false;
    return ms;
}

// Milliseconds from a cancel, `after` seconds into the work, to its end.
double WorkCancelMs(const std::function<void(bv::progress&)>& work, double after)
{
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::atomic<bool> ended{false};
    Clock::time_point cancelledAt{};
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        const auto start = Clock::now();
        while (!ended && Seconds(start) < after)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!ended) {
            cancelledAt = Clock::now();
            cancelled = true;
            progress->Cancel();
        }
    });
    work(*progress);
    const auto end = Clock::now();
    ended = true;
    canceller.join();
    return cancelled ? std::chrono::duration<double, std::milli>(end - cancelledAt).count() : -1;
}

// Milliseconds from a cancel inside the simulation's final mesh, the moment
// the moves are all cut, to the end of the work; -1 when it ended before.
// `finished` tells whether the cancelled simulation still claimed a result.
double MeshCancelMs(const std::function<bool(bv::progress&)>& work, bool& finished)
{
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::atomic<bool> ended{false};
    Clock::time_point cancelledAt{};
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        while (!ended && !progress->IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ended) {
            cancelledAt = Clock::now();
            cancelled = true;
            progress->Cancel();
        }
    });
    finished = work(*progress);
    const auto end = Clock::now();
    ended = true;
    canceller.join();
    return cancelled ? std::chrono::duration<double, std::milli>(end - cancelledAt).count() : -1;
}

std::shared_ptr<CPolygonModel2> StlModel(const std::string& path, std::size_t& triangles)
{
    const std::vector<benchdrop::Facet> facets = benchdrop::ReadBinaryStl(path);
    triangles = facets.size();
    if (facets.empty())
        return nullptr;
    std::vector<CFace2> faces;
    faces.reserve(facets.size());
    for (const auto& f : facets) {
        Point n = (f.b - f.a).Cross(f.c - f.a);
        n.Normalize();
        faces.emplace_back(f.a, f.b, f.c, n);
    }
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::move(faces)));
    return model;
}

std::shared_ptr<CTool> Tool(int number, double diameter)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetToolNumber(number);
    tool->SetDiameter(diameter);
    tool->SetShaftDiameter(diameter);
    tool->SetFluteLength(diameter * 3);
    tool->SetOverallLength(diameter * 8);
    return tool;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: bench_inspect FILE.stl [POST.con] [STEPOVER_MM]\n");
        return 1;
    }
    std::size_t triangles = 0;
    const std::shared_ptr<CPolygonModel2> model = StlModel(argv[1], triangles);
    if (!model) {
        std::fprintf(stderr, "bench_inspect: cannot read the binary STL %s\n", argv[1]);
        return 1;
    }
    CJob job;
    job.Make3AxisJob();
    const BoundingBox box = model->GetBoundingBox(true);
    job.EnsureSetupAndStock();
    job.SetStock(job.GetStock()->FromBox(BoundingBox(box.min - Point(2, 2, 2), box.max + Point(2, 2, 0))));
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(Tool(1, 3.175));
    // A fine stepover gives the millions of moves the display must cope with.
    const double stepover = argc == 4 ? std::atof(argv[3]) : 0.5;
    finish->SetStepover(Dimension::FromMM(stepover > 0.01 ? stepover : 0.5));
    job.AddMachineOp(finish);
    auto cutout = std::make_shared<bvOp2D>();
    cutout->SetTool(Tool(2, 6.0));
    job.AddMachineOp(cutout);

    std::wstring error;
    auto cancelBar = std::make_shared<TimedBar>(0.5);
    job.Calculate(model, cancelBar, error);
    const double cancelMs =
        cancelBar->cancelled ? std::chrono::duration<double, std::milli>(Clock::now() - cancelBar->cancelledAt).count() : -1;
    job.InvalidateToolpaths();

    auto start = Clock::now();
    if (!job.Calculate(model, std::make_shared<TimedBar>(), error)) {
        std::fprintf(stderr, "bench_inspect: the calculation failed: %s\n", ToUtf8(error).c_str());
        return 1;
    }
    const double calcSeconds = Seconds(start);

    start = Clock::now();
    const MachiningTimeTable times = EstimateMachiningTimes(job, Dimension::kMM);
    const double timesSeconds = Seconds(start);

    const std::shared_ptr<cam_setup> setup = job.GetSetup(0);
    start = Clock::now();
    const std::vector<OperationPaths> paths = BuildDisplayPaths(job, *setup);
    const double displaySeconds = Seconds(start);
    long long moves = 0;
    for (const OperationPaths& p : paths) {
        for (const CPolylinef& line : p.feeds)
            moves += static_cast<long long>(line.Size());
        for (const CPolylinef& line : p.rapids)
            moves += static_cast<long long>(line.Size());
    }

    const std::wstring post = argc >= 3 && argv[2][0] != '\0' ? ToWide(argv[2]) : GetPostsDir() + L"LinuxCNC_mm.con";
    const std::string out = (std::filesystem::temp_directory_path() / "bench_inspect.ngc").string();
    CPostOutput output(SaveArcTolerance(job));
    if (!output.Load(post) || !output.Open(ToWide(out))) {
        std::fprintf(stderr, "bench_inspect: cannot use the definition %s\n", ToUtf8(post).c_str());
        return 1;
    }
    output.SetHome(SaveHomePosition(job));
    start = Clock::now();
    job.WriteToolpaths(0, &output, bv::progress::Create().get());
    output.Close();
    const double writeSeconds = Seconds(start);
    std::filesystem::remove(out);

    start = Clock::now();
    std::vector<CFace2> faces;
    SimulateSetupFaces(job, *setup, Dimension::kMM, *bv::progress::Create(), faces);
    const double simSeconds = Seconds(start);

    std::printf("triangles %zu moves %lld calc_s %.3f cancel_ms %.0f times_s %.3f display_s %.3f write_s %.3f "
                "sim_s %.3f peak_mb %.0f\n",
                triangles, moves, calcSeconds, cancelMs, timesSeconds, displaySeconds, writeSeconds, simSeconds,
                PeakMegabytes());
    std::fflush(stdout);

    // Cancel inside each phase: roughing for the net and the levels, the
    // finish for projection, refinement and linking.
    bool unfinished = true;
    CJob roughJob;
    roughJob.Make3AxisJob();
    roughJob.EnsureSetupAndStock();
    roughJob.SetStock(roughJob.GetStock()->FromBox(job.GetStock()->GetBoundingBox()));
    auto rough = std::make_shared<bvOpRough>();
    rough->SetTool(Tool(3, 6.0));
    rough->SetStepover(Dimension::FromMM(stepover > 0.01 ? stepover : 0.5));
    rough->SetStepdown(Dimension::FromMM(1.0));
    roughJob.AddMachineOp(rough);
    // A net at a fine tolerance lasts long enough for the display to show it.
    const Dimension roughTolerance = rough->GetTolerance();
    rough->SetTolerance(Dimension::FromMM(0.005));
    const double netMs = CalculationCancelMs(roughJob, model, L"Offsetting Surface", unfinished);
    rough->SetTolerance(roughTolerance);
    const double levelsMs = CalculationCancelMs(roughJob, model, L"Roughing Toolpath", unfinished);
    // The other operations on the same net, at the same fine tolerance.
    const auto netUserMs = [&](const std::shared_ptr<CMachineOp>& op, const wchar_t* phase) {
        CJob userJob;
        userJob.Make3AxisJob();
        userJob.EnsureSetupAndStock();
        userJob.SetStock(userJob.GetStock()->FromBox(job.GetStock()->GetBoundingBox()));
        op->SetTool(Tool(4, 6.0));
        op->SetTolerance(Dimension::FromMM(0.005));
        userJob.AddMachineOp(op);
        return CalculationCancelMs(userJob, model, phase, unfinished);
    };
    const double pencilNetMs = netUserMs(std::make_shared<bvOpPencil>(), L"Offsetting Surface");
    const double waterlineNetMs = netUserMs(std::make_shared<bvOpWaterline>(), L"Offsetting Surface");
    const double projectMs = CalculationCancelMs(job, model, L"Projecting Toolpaths", unfinished);
    const double refineMs = CalculationCancelMs(job, model, L"Refining Toolpaths", unfinished);
    const double linkMs = CalculationCancelMs(job, model, L"Linking Toolpaths", unfinished);
    job.InvalidateToolpaths();
    job.Calculate(model, std::make_shared<TimedBar>(), error);
    const double writeMs = WorkCancelMs(
        [&](bv::progress& progress) {
            CPostOutput cancelled(SaveArcTolerance(job));
            if (cancelled.Load(post) && cancelled.Open(ToWide(out))) {
                cancelled.SetHome(SaveHomePosition(job));
                job.WriteToolpaths(0, &cancelled, &progress);
                cancelled.Close();
            }
        },
        writeSeconds / 4);
    std::filesystem::remove(out);
    const double simMs = WorkCancelMs(
        [&](bv::progress& progress) {
            std::vector<CFace2> cut;
            SimulateSetupFaces(job, *setup, Dimension::kMM, progress, cut);
        },
        simSeconds / 4);
    bool meshFinished = false;
    const double meshMs = MeshCancelMs(
        [&](bv::progress& progress) {
            std::vector<CFace2> cut;
            return SimulateSetupFaces(job, *setup, Dimension::kMM, progress, cut);
        },
        meshFinished);
    std::printf("cancel_ms pencil_net %.0f waterline_net %.0f\n", pencilNetMs, waterlineNetMs);
    std::printf("cancel_ms net %.0f levels %.0f projection %.0f refinement %.0f linking %.0f gcode %.0f sim %.0f "
                "sim_mesh %.0f unfinished %s\n",
                netMs, levelsMs, projectMs, refineMs, linkMs, writeMs, simMs, meshMs,
                unfinished && !meshFinished ? "yes" : "no");
    return times.empty() ? 1 : 0;
}
