// bench_job_gouge JOB.bvf [corner=R]
//
// Loads a job, calculates every setup and measures each setup's toolpaths
// with the machining library's exact gouge check against the job's model, as
// a job file that shows a gouge is measured. One line per setup:
//   setup N worst_mm W bound_mm B within Y calc_s S at X,Y,Z move M
// worst_mm is the deepest sampled reach of the whole cutter into the model
// and X,Y,Z the cutter's tip there (program coordinates); bound_mm the most
// the reach can be between samples where it comes nearest its move's limit
// (the least tolerance of the setup's operations). corner=R gives every
// operation's tool the corner radius R (mm) first, to run the same job with
// a bull-nose or a ball. Each parallel finishing operation's stages are
// printed first: points, and the projection, refinement and linking seconds.

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_args.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "brenvik/JobFile.h"
#include "bv/progress.h"
#include "../../../bv/tests/quiet_progress_bar.h"
#include "bv/str.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"
#include "exact_check.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_job_gouge: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return Fail("usage: bench_job_gouge JOB.bvf [corner=R]");
    double corner = -1.0;
    if (argc == 3) {
        const std::string arg = argv[2];
        if (arg.rfind("corner=", 0) != 0 || !benchargs::ParseDouble(argv[2] + 7, corner) || !(corner >= 0.0))
            return Fail("corner=R expects a radius of 0 or more");
    }
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_job_gouge"));
    RegisterMachineOps();
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    if (!LoadJobFile(*doc, ToWide(argv[1]), report))
        return Fail("cannot load " + std::string(argv[1]) + ": " + ToUtf8(report.error));
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    if (!model)
        return Fail("the job has no triangle model");
    std::vector<cltest::Tri> world;
    for (const auto& object : model->GetObjects())
        for (std::size_t k = 0; k < object->GetTriangleCount(); ++k) {
            Pointf a, b, c;
            object->GetTriangleVertices(static_cast<int>(k), a, b, c);
            world.push_back({Point(a), Point(b), Point(c)});
        }
    const auto job = doc->GetJob();
    const auto setups = job->GetSetups();
    for (const auto& setup : setups)
        for (const auto& op : setup->GetOperations())
            if (corner >= 0.0 && op->GetTool()) {
                auto tool = op->GetTool()->Clone();
                tool->SetCornerRadius(std::min(corner, tool->GetDiameter() / 2.0));
                std::const_pointer_cast<CMachineOp>(op)->SetTool(tool);
            }
    const auto start = std::chrono::steady_clock::now();
    std::wstring error;
    if (!job->Calculate(doc->GetGeometry(), std::make_shared<QuietProgressBar>(), error))
        return Fail("calculation failed: " + ToUtf8(error));
    const double calc = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The stages of each parallel finishing run.
    for (const auto& setup : setups)
        for (const auto& op : setup->GetOperations())
            if (const auto finish = std::dynamic_pointer_cast<const bvOpParallelFinish>(op)) {
                const auto& f = finish->GetLastRunFigures();
                std::printf("parallel finish: points %lld project_s %.3f refine_s %.3f link_s %.3f\n", f.points,
                            f.projectSeconds, f.refineSeconds, f.linkSeconds);
            }
    for (std::size_t s = 0; s < setups.size(); ++s) {
        const auto& setup = setups[s];
        const CoordFrame frame = setup->GetProgramZero().GetFrame();
        std::vector<cltest::Tri> local;
        local.reserve(world.size());
        for (const cltest::Tri& t : world)
            local.push_back({frame.InverseTransform(t.a), frame.InverseTransform(t.b), frame.InverseTransform(t.c)});
        double tolerance = 1e9;
        for (const auto& op : setup->GetOperations())
            tolerance = std::min(tolerance, op->GetTolerance().GetMM());
        cltest::ExactCheck check(std::move(local), tolerance);
        const double retract = setup->GetStock()->GetBoundingBox(frame).max.z + 5.0;
        WriteSetupToolpaths(setup, &check, retract, true, bv::progress::Create().get());
        const cltest::ExactFinding& worst = check.Worst();
        std::printf("setup %zu worst_mm %.4f bound_mm %.4f within %d calc_s %.3f at %.3f,%.3f,%.3f move %zu\n", s,
                    worst.penetration, check.WorstBound().penetration, check.Within() ? 1 : 0, calc, worst.at.x,
                    worst.at.y, worst.at.z, worst.moveIndex);
    }
    return 0;
}
