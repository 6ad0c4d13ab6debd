// bench_job_file_io save OUT.bvf [CELLS] | save-relief OUT.bvf [W [H]] |
//                   save-assembly OUT.bvf [BODIES] | save-boundary OUT.bvf [POINTS] |
//                   load IN.bvf [cancel SECONDS]
//
// Saving and loading the largest real jobs, one step per run so that each
// peak is its own.
// "save" makes a wavy height field of CELLS x CELLS cells (two triangles
// each; 708 gives 1,002,528 triangles, 2237 the 10 M of the largest STL
// model) with a roughing and a parallel finishing operation.
// "save-relief" makes a relief of W x H cells (by default the largest,
// 11585 square; a full sheet at 0.5 mm is 2440 x 4880) from a wavy grey
// picture, with a parallel finishing operation.
// "save-assembly" makes BODIES bodies (5,000 by default) of 1,600 faces
// each, as a STEP assembly of thousands of bodies is meshed.
// "save-boundary" makes a machining boundary of POINTS points (1 M by
// default): the largest tree a job holds outside its bulk.
// Each save prints
//   faces N cells N build_s S save_s S file_mb N rss_before_mb N peak_mb N estimate_mb N
// "load" opens IN and prints
//   faces N cells N load_s S peak_mb N estimate_mb N text_mb N points N tree N
// peak_mb is the process's resident high-water mark: for a save reset after
// the document is built (rss_before_mb is what the document holds then), so
// it is the document plus what the save adds. estimate_mb is what the save or
// the load estimated it would need (JobFileMemory.h); the load's tally is
// the scan's of the file. "load IN.bvf cancel SECONDS" presses Cancel once the
// load has run that long and prints how far it had come and how long it took
// to stop:
//   cancelled_at_fraction F after_s S latency_s S

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../bv/bench/peak_memory.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpRough.h"
#include "bv/compress.h"
#include "bv/progress.h"
#include "bv/fileutil.h"

#include "JobFileMemory.h"
#include "JobTextScanner.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::shared_ptr<CBrenvikDoc> WavyJob(int cells)
{
    const auto height = [cells](int i, int j) {
        return 5.0 + 2.0 * std::sin(i * 12.0 / cells) * std::cos(j * 9.0 / cells) +
               0.3 * std::sin(i * 0.7) * std::sin(j * 0.5);
    };
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(2) * cells * cells);
    const double step = 100.0 / cells;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const Point a(i * step, j * step, height(i, j)), b((i + 1) * step, j * step, height(i + 1, j));
            const Point c((i + 1) * step, (j + 1) * step, height(i + 1, j + 1));
            const Point d(i * step, (j + 1) * step, height(i, j + 1));
            Point n1 = (b - a).Cross(c - a), n2 = (c - a).Cross(d - a);
            n1.Normalize();
            n2.Normalize();
            faces.emplace_back(a, b, c, n1);
            faces.emplace_back(a, c, d, n2);
        }
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::move(faces)));
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    FitStockAndZeroUndoable(doc);
    const auto job = doc->GetJob();
    job->AddMachineOp(CreateMachineOp(bvOpRough::TypeKey()));
    job->AddMachineOp(CreateMachineOp(bvOpParallelFinish::TypeKey()));
    return doc;
}

std::shared_ptr<CBrenvikDoc> ReliefJob(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const double v = 127.5 + 127.5 * std::sin(i * 0.013) * std::cos(j * 0.011);
            const std::size_t at = 3 * (static_cast<std::size_t>(j) * width + i);
            rgb[at] = rgb[at + 1] = rgb[at + 2] = static_cast<unsigned char>(v);
        }
    auto relief = std::make_shared<bvReliefModel>();
    if (!relief->SetImage(ReliefImage(width, height, rgb.data()), 0.5, 5.0, false, nullptr))
        return nullptr;
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(relief);
    doc->GetJob()->AddMachineOp(CreateMachineOp(bvOpParallelFinish::TypeKey()));
    return doc;
}

// A ball of 40 x 20 quads (1,600 faces) at the centre.
std::vector<CFace2> Ball(const Point& centre, double radius)
{
    constexpr int kAround = 40, kUp = 20;
    constexpr double kPi = 3.14159265358979323846;
    const auto at = [&](int i, int j) {
        const double a = 2 * kPi * i / kAround, b = kPi * j / kUp - kPi / 2;
        return centre + Point(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)) * radius;
    };
    std::vector<CFace2> faces;
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kUp; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            Point n = (a + c) * 0.5 - centre;
            n.Normalize();
            faces.emplace_back(a, b, c, n);
            faces.emplace_back(a, c, d, n);
        }
    return faces;
}

std::shared_ptr<CBrenvikDoc> AssemblyJob(int bodies)
{
    auto model = std::make_shared<CPolygonModel2>();
    for (int k = 0; k < bodies; ++k) {
        auto object = MakePolygonObject(kPolygonPart, Ball(Point(12.0 * (k % 100), 12.0 * (k / 100), 5), 5.0));
        object->SetName(L"Body " + std::to_wstring(k + 1));
        model->AddObject(object);
    }
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    FitStockAndZeroUndoable(doc);
    doc->GetJob()->AddMachineOp(CreateMachineOp(bvOpRough::TypeKey()));
    return doc;
}

std::shared_ptr<CBrenvikDoc> BoundaryJob(int points)
{
    auto doc = WavyJob(50);
    CPolyline boundary;
    for (int i = 0; i < points; ++i) {
        const double a = 6.283185307179586 * i / points;
        boundary << Point(50 + 45 * std::cos(a) + 0.3 * std::sin(a * 997), 50 + 45 * std::sin(a), 0);
    }
    boundary << boundary.First();
    doc->GetJob()->GetMachineBoundary().push_back(boundary);
    return doc;
}

// What the load of the file at `path` counts: its file and the scan of its text.
jobfile::JobTally TallyOfFile(const char* path)
{
    std::string bytes;
    jobfile::JobTally tally;
    if (!ReadFileToString(std::string(path), bytes))
        return tally;
    jobfile::TextScanner scanner;
    if (bv::InflatePieces(bytes, SIZE_MAX, [&](std::string_view piece) { return scanner.Add(piece); }) !=
        bv::InflateResult::Complete) {
        scanner = jobfile::TextScanner();
        scanner.Add(bytes);
    }
    scanner.Finish();
    tally = scanner.Tally();
    tally.fileBytes = double(bytes.size());
    return tally;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_job_file_io: %s\n", why.c_str());
    return 1;
}

unsigned Triangles(const CBrenvikDoc& doc)
{
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    return model ? model->GetTriangleCount() : 0;
}

long long Cells(const CBrenvikDoc& doc)
{
    const auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc.GetGeometry());
    return relief ? static_cast<long long>(relief->GetWidth()) * relief->GetHeight() : 0;
}

constexpr double kMB = 1048576.0;

int Save(const std::shared_ptr<CBrenvikDoc>& doc, const char* path, double buildSeconds)
{
    if (!doc)
        return Fail("cannot make the job");
    ResetPeak();
    const double before = StatusMegabytes("VmRSS");
    const double estimate = jobfile::SaveMemoryNeed(jobfile::EstimateTally(*doc));
    const auto saveStart = Clock::now();
    std::wstring why;
    if (!SaveJobFile(*doc, ToWide(path), why))
        return Fail("cannot save " + std::string(path) + ": " + ToUtf8(why));
    const double saveSeconds = Seconds(saveStart);
    std::printf("faces %u cells %lld build_s %.3f save_s %.3f file_mb %.1f rss_before_mb %.0f peak_mb %.0f "
                "estimate_mb %.0f\n",
                Triangles(*doc), Cells(*doc), buildSeconds, saveSeconds, std::filesystem::file_size(path) / kMB,
                before, StatusMegabytes("VmHWM"), estimate / kMB);
    return 0;
}

int LoadCancelledAfter(const char* path, double seconds)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    const auto progress = bv::progress::Create();
    JobFileReport report;
    const auto start = Clock::now();
    std::atomic<bool> ended{false};
    std::thread load([&] {
        LoadJobFile(*doc, ToWide(path), report, progress);
        ended = true;
    });
    while (!ended && Seconds(start) < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double fraction = progress->GetFraction();
    const auto cancelled = Clock::now();
    progress->Cancel();
    load.join();
    if (!report.cancelled)
        return Fail("the load was not cancelled: " + (report.error.empty() ? "it ended first" : ToUtf8(report.error)));
    std::printf("cancelled_at_fraction %.3f after_s %.3f latency_s %.3f\n", fraction, Seconds(start) - Seconds(cancelled),
                Seconds(cancelled));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string step = argc >= 3 ? argv[1] : "";
    const bool saving = step == "save" || step == "save-relief" || step == "save-assembly" || step == "save-boundary";
    const bool cancelling = step == "load" && argc == 5 && std::string(argv[3]) == "cancel";
    if (!(saving && argc <= (step == "save-relief" ? 5 : 4)) && !(step == "load" && (argc == 3 || cancelling))) {
        std::fprintf(stderr, "usage: bench_job_file_io save OUT.bvf [CELLS] | save-relief OUT.bvf [W [H]] | "
                             "save-assembly OUT.bvf [BODIES] | save-boundary OUT.bvf [POINTS] | "
                             "load IN.bvf [cancel SECONDS]\n");
        return 2;
    }
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_job_file_io"));
    RegisterMachineOps();
    const auto number = [&](int at, int otherwise) { return argc > at ? std::atoi(argv[at]) : otherwise; };
    const auto buildStart = Clock::now();
    if (step == "save") {
        const int cells = number(3, 708);
        if (cells < 1 || cells > 5000)
            return Fail("CELLS must be 1 to 5000");
        const auto doc = WavyJob(cells);
        return Save(doc, argv[2], Seconds(buildStart));
    }
    if (step == "save-relief") {
        const int width = number(3, 11585), height = number(4, width);
        if (width < 2 || height < 2 || static_cast<long long>(width) * height > bvReliefModel::kMaxCells)
            return Fail("W x H must be 2 to the most cells a relief has");
        const auto doc = ReliefJob(width, height);
        return Save(doc, argv[2], Seconds(buildStart));
    }
    if (step == "save-assembly") {
        const int bodies = number(3, 5000);
        if (bodies < 1 || bodies > 100000)
            return Fail("BODIES must be 1 to 100000");
        const auto doc = AssemblyJob(bodies);
        return Save(doc, argv[2], Seconds(buildStart));
    }
    if (step == "save-boundary") {
        const int points = number(3, 1000000);
        if (points < 3 || points > 100000000)
            return Fail("POINTS must be 3 to 100000000");
        const auto doc = BoundaryJob(points);
        return Save(doc, argv[2], Seconds(buildStart));
    }
    if (cancelling)
        return LoadCancelledAfter(argv[2], std::atof(argv[4]));
    const jobfile::JobTally tally = TallyOfFile(argv[2]);
    ResetPeak();
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    const auto loadStart = Clock::now();
    if (!LoadJobFile(*doc, ToWide(argv[2]), report))
        return Fail("cannot load " + std::string(argv[2]) + ": " + ToUtf8(report.error));
    const double loadSeconds = Seconds(loadStart);
    std::printf("faces %u cells %lld load_s %.3f peak_mb %.0f estimate_mb %.0f text_mb %.1f points %.0f tree %.0f\n",
                Triangles(*doc), Cells(*doc), loadSeconds, StatusMegabytes("VmHWM"),
                jobfile::LoadMemoryNeed(tally) / kMB, tally.textBytes / kMB, tally.points, tally.treeValues);
    return 0;
}
