// bench_job [--threads N] [--cancel-after SECONDS] JOB.bvf POST.con OUT.nc [MODEL.stl]
//
// A benchmark and end-to-end check of the whole path from a job file to
// G-code, not a user feature. It loads the job; a binary STL (millimetres)
// given as MODEL replaces the job's model as the STL import does with
// "replace" (the stock refitted, program zero on its top). It calculates every
// setup (the setup calculation uses every core), writes each setup through a
// CPostOutput loaded from POST.con and set up as the G-code save does, and
// prints one line:
//   triangles N setups N operations N moves N calc_s S post_s S peak_mb N
// A one-setup job writes OUT; a two-setup job writes one file per setup, its
// name made from OUT by putting "_" and the setup's name in lower case, spaces
// as "_", before the extension: out_top_setup.nc and out_bottom_setup.nc.
// What the load left out (operations whose kind is not built yet) or
// replaced (values no dialog takes) is named on stderr after "notice:", and
// an operation that takes no material off after "cuts nothing:", with why.
// --threads N keeps the whole process on the first N processors it may use,
// so that the scaling from one processor to all can be measured.
// --cancel-after SECONDS presses Cancel once the calculation has run that long,
// as the progress display's button does, and prints instead of the line above:
//   cancel_after_s S stop_s S peak_mb N
// stop_s being how long the calculation took to stop after the press. A
// calculation that ends before the press goes on to the G-code as usual.

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/Exception.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/CutSurvey.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/PostOutput.h"
#include "camlib/bvOpParallelFinish.h"
#include "drop_cutter_grid.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// One progress line on stderr, rewritten in place; with a cancel time, the
// first update after it answers Cancel and notes when.
class StderrBar : public bvProgressBar {
public:
    explicit StderrBar(double cancelAfter) : cancelAfter(cancelAfter) {}

    // When Cancel was pressed, if it was.
    std::optional<Clock::time_point> cancelledAt;

    bool Update(unsigned position) override
    {
        if (cancelledAt)
            return false;
        if (cancelAfter >= 0.0 && Seconds(started) >= cancelAfter) {
            cancelledAt = Clock::now();
            std::fprintf(stderr, "\ncancel pressed at %.3f s\n", Seconds(started));
            return false;
        }
        const int percent = static_cast<int>(position * 100 / std::max(1, maximum));
        if (percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rcalculating %3d%%", percent);
        }
        return true;
    }
    void Done() override { std::fprintf(stderr, "\n"); }
    void Show() override {}
    void Hide() override {}
    void SetMessage(std::wstring) override {}
    bool IsShown() override { return true; }
    void SetRange(int, int max, std::wstring) override { maximum = max; }
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

private:
    double cancelAfter;
    Clock::time_point started = Clock::now();
    int maximum = 1000;
    int shown = -1;
};

// Passes every call on to the G-code output and counts the moves.
class CountingOutput : public COutput {
public:
    explicit CountingOutput(COutput& out) : out(out) {}
    long long moves = 0;

    void Retract() override { ++moves, out.Retract(); }
    void Plunge(double z) override { ++moves, out.Plunge(z); }
    void Rapid(const Point& p) override { ++moves, out.Rapid(p); }
    void RapidXY(const Point& p) override { ++moves, out.RapidXY(p); }
    void RapidZ(double z) override { ++moves, out.RapidZ(z); }
    void Linear(const Point& p) override { ++moves, out.Linear(p); }
    void ArcXY(const Point& c, const Point& s, const Point& e, bool ccw) override { ++moves, out.ArcXY(c, s, e, ccw); }
    void Drill(double z) override { ++moves, out.Drill(z); }
    void RotaryMove(double a) override { ++moves, out.RotaryMove(a); }
    void SetSpindleSpeed(int rpm) override { out.SetSpindleSpeed(rpm); }
    bool SupportsRotary() override { return out.SupportsRotary(); }
    void SetPlungeRate(double r) override { out.SetPlungeRate(r); }
    void SetRapidRate(double r) override { out.SetRapidRate(r); }
    void SetFeedrate(double r) override { out.SetFeedrate(r); }
    void SetRetractHeight(double z) override { out.SetRetractHeight(z); }
    double GetRetractHeight() override { return out.GetRetractHeight(); }
    bool ToolChange(std::shared_ptr<CTool> tool) override { return out.ToolChange(std::move(tool)); }
    using COutput::Comment;
    bool Comment(const char* text) override { return out.Comment(text); }
    void SetExtents(const Point& a, const Point& b) override { out.SetExtents(a, b); }
    bool SetStock(CoordFrame frame, std::shared_ptr<CStock> stock) override { return out.SetStock(frame, std::move(stock)); }
    bool Start() override { return out.Start(); }
    bool WantsHeader() override { return out.WantsHeader(); }

private:
    COutput& out;
};

std::shared_ptr<CPolygonModel2> StlModel(const std::string& path)
{
    const std::vector<benchdrop::Facet> facets = benchdrop::ReadBinaryStl(path);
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

// OUT itself for one setup; OUT with "_" and the setup's name before the extension for two.
std::string OutputPath(const std::string& out, const std::wstring& setupName, int setupCount)
{
    if (setupCount < 2)
        return out;
    std::string suffix = ToUtf8(setupName);
    for (char& c : suffix)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::filesystem::path p(out);
    return (p.parent_path() / (p.stem().string() + "_" + suffix + p.extension().string())).string();
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_job: %s\n", why.c_str());
    return 1;
}

// Every thread started later inherits the mask, the thread pools' included.
bool KeepToProcessors(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (count < 1 || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    return taken == count && sched_setaffinity(0, sizeof kept, &kept) == 0;
}

int Run(int argc, char** argv);

} // namespace

// What the program would show the user is printed, not left to abort.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const bv::Exception& e) {
        return Fail(e.GetMessage());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

namespace {

int Run(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--threads") {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || count < 1 || count > CPU_SETSIZE || !KeepToProcessors(static_cast<int>(count)))
            return Fail("cannot run on " + std::string(argv[2]) + " processors");
        argc -= 2;
        argv += 2;
    }
    double cancelAfter = -1.0;
    if (argc > 2 && std::string(argv[1]) == "--cancel-after") {
        char* end = nullptr;
        cancelAfter = std::strtod(argv[2], &end);
        if (*end != '\0' || !(cancelAfter >= 0.0 && cancelAfter < 1e6))
            return Fail("cannot cancel after " + std::string(argv[2]) + " seconds");
        argc -= 2;
        argv += 2;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: bench_job [--threads N] [--cancel-after SECONDS] JOB.bvf POST.con OUT.nc [MODEL.stl]\n");
        return 2;
    }
    // Standard output carries the one result line only.
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_job"));
    RegisterMachineOps();
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    if (!LoadJobFile(*doc, ToWide(argv[1]), report))
        return Fail("cannot load " + std::string(argv[1]) + ": " + ToUtf8(report.error));
    // What the load left out (operations of kinds not built yet) or replaced
    // (values no dialog takes): say so.
    for (const auto& warning : report.warnings)
        std::fprintf(stderr, "notice: %s\n", ToUtf8(warning).c_str());
    if (argc == 5) {
        auto model = StlModel(argv[4]);
        if (!model)
            return Fail("cannot read the binary STL " + std::string(argv[4]));
        ReplaceGeometry(doc, model);
        FitStockAndZeroUndoable(doc);
    }
    const auto job = doc->GetJob();
    const auto setups = job->GetSetups();
    std::size_t operations = 0;
    for (const auto& setup : setups)
        operations += setup->GetOpCount();
    auto polygons = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    const unsigned triangles = polygons ? polygons->GetTriangleCount() : 0;

    const auto calcStart = Clock::now();
    std::wstring error;
    auto bar = std::make_shared<StderrBar>(cancelAfter);
    // A job whose operations were all skipped has nothing to calculate; its
    // files still get the definition's start and end.
    if (operations > 0) {
        const bool calculated = job->Calculate(doc->GetGeometry(), bar, error);
        if (bar->cancelledAt) {
            const double stopSeconds = Seconds(*bar->cancelledAt);
            if (calculated)
                return Fail("the calculation finished although Cancel was pressed");
            if (!error.empty())
                return Fail("calculation failed after Cancel: " + ToUtf8(error));
            std::printf("cancel_after_s %.3f stop_s %.3f peak_mb %.0f\n", Seconds(calcStart) - stopSeconds,
                        stopSeconds, PeakMegabytes());
            return 0;
        }
        if (!calculated)
            return Fail("calculation failed: " + ToUtf8(error));
        bar->Done();
    }
    const double calcSeconds = Seconds(calcStart);
    // An operation that takes nothing off says why, as the program does
    // after a calculation.
    for (const auto& setup : setups) {
        const double top = StockTopZ(*setup);
        for (const auto& op : setup->GetOps())
            if (op->IsEnabled() && op->IsSelected())
                if (const std::wstring why = WhyNothingIsCut(*op, top, false); !why.empty())
                    std::fprintf(stderr, "cuts nothing: %s: %s\n", ToUtf8(op->GetDescription()).c_str(),
                                 ToUtf8(why).c_str());
    }
    // The stages of each parallel finishing run, summed over its directions.
    for (const auto& setup : setups)
        for (const auto& op : setup->GetOps())
            if (const auto finish = std::dynamic_pointer_cast<bvOpParallelFinish>(op)) {
                const auto& f = finish->GetLastRunFigures();
                std::printf("parallel finish: passes %d points %lld region_s %.3f project_s %.3f refine_s %.3f "
                            "link_s %.3f\n",
                            f.passes, f.points, f.regionSeconds, f.projectSeconds, f.refineSeconds, f.linkSeconds);
            }

    // As the G-code save: the first operation's tolerance for arcs written as
    // lines, home above the first setup's stock, input in the document's unit.
    Dimension arcTolerance = Dimension::FromInch(0.001);
    if (const auto ops = setups.front()->GetOperations(); !ops.empty())
        arcTolerance = ops.front()->GetTolerance();
    const double home = job->GetSafeZ(setups.front()->GetProgramZero());
    const auto postStart = Clock::now();
    long long moves = 0;
    for (int i = 0; i < job->GetSetupCount(); ++i) {
        CPostOutput out(arcTolerance);
        if (!out.Load(ToWide(argv[2])))
            return Fail("cannot load " + std::string(argv[2]) + ": " + ToUtf8(out.GetErrorMessage()));
        out.SetInputUnits(doc->GetUnits());
        out.SetHome(Point(0, 0, home));
        const std::string path = OutputPath(argv[3], job->GetSetupName(i), job->GetSetupCount());
        if (!out.Open(ToWide(path)))
            return Fail("cannot open " + path);
        CountingOutput counter(out);
        auto progress = bv::progress::Create();
        job->WriteToolpaths(i, &counter, progress.get());
        if (!out.Close())
            return Fail("cannot write " + path);
        moves += counter.moves;
    }
    const double postSeconds = Seconds(postStart);
    std::printf("triangles %u setups %zu operations %zu moves %lld calc_s %.3f post_s %.3f peak_mb %.0f\n",
                triangles, setups.size(), operations, moves, calcSeconds, postSeconds, PeakMegabytes());
    return 0;
}

} // namespace
