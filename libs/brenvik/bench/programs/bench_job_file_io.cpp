// bench_job_file_io save OUT.bvf [CELLS] | save-relief OUT.bvf [SIDE] | load IN.bvf
//
// Saving and loading a big job file, one step per run so that each peak is
// its own. "save" makes a wavy height field of CELLS x CELLS cells (two
// triangles each; 708 gives 1,002,528 triangles) with a roughing and a
// parallel finishing operation, saves it to OUT and prints
//   triangles N build_s S save_s S file_mb N rss_before_mb N peak_mb N
// "save-relief" makes a relief of SIDE x SIDE cells (the largest, 11585, by
// default) from a wavy grey picture and saves it, printing the same figures
// with "cells" for "triangles".
// "load" opens IN and prints
//   triangles N load_s S peak_mb N
// peak_mb is the process's resident high-water mark: for "save" reset after
// the document is built (rss_before_mb is what the document holds then), so
// it is the document plus what the save adds.

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

// Freed heap is handed back first, so that only what is still held counts.
void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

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

std::shared_ptr<CBrenvikDoc> ReliefJob(int side)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const double v = 127.5 + 127.5 * std::sin(i * 0.013) * std::cos(j * 0.011);
            const std::size_t at = 3 * (static_cast<std::size_t>(j) * side + i);
            rgb[at] = rgb[at + 1] = rgb[at + 2] = static_cast<unsigned char>(v);
        }
    auto relief = std::make_shared<bvReliefModel>();
    if (!relief->SetImage(ReliefImage(side, side, rgb.data()), 0.1, 5.0, false, nullptr))
        return nullptr;
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(relief);
    return doc;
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

} // namespace

int main(int argc, char** argv)
{
    const std::string step = argc >= 3 ? argv[1] : "";
    if ((step != "save" || argc > 4) && (step != "save-relief" || argc > 4) && (step != "load" || argc != 3)) {
        std::fprintf(stderr, "usage: bench_job_file_io save OUT.bvf [CELLS] | save-relief OUT.bvf [SIDE] | load IN.bvf\n");
        return 2;
    }
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_job_file_io"));
    RegisterMachineOps();
    const std::wstring path = ToWide(argv[2]);
    if (step == "save") {
        const int cells = argc == 4 ? std::atoi(argv[3]) : 708;
        if (cells < 1 || cells > 5000)
            return Fail("CELLS must be 1 to 5000");
        const auto buildStart = Clock::now();
        const auto doc = WavyJob(cells);
        const double buildSeconds = Seconds(buildStart);
        ResetPeak();
        const double before = StatusMegabytes("VmRSS");
        const auto saveStart = Clock::now();
        if (!SaveJobFile(*doc, path))
            return Fail("cannot save " + std::string(argv[2]));
        const double saveSeconds = Seconds(saveStart);
        const double peak = StatusMegabytes("VmHWM");
        std::printf("triangles %u build_s %.3f save_s %.3f file_mb %.1f rss_before_mb %.0f peak_mb %.0f\n",
                    Triangles(*doc), buildSeconds, saveSeconds,
                    std::filesystem::file_size(argv[2]) / 1048576.0, before, peak);
        return 0;
    }
    if (step == "save-relief") {
        const int side = argc == 4 ? std::atoi(argv[3]) : 11585;
        if (side < 2 || side > 11585)
            return Fail("SIDE must be 2 to 11585");
        const auto buildStart = Clock::now();
        const auto doc = ReliefJob(side);
        if (!doc)
            return Fail("cannot make the relief");
        const double buildSeconds = Seconds(buildStart);
        ResetPeak();
        const double before = StatusMegabytes("VmRSS");
        const auto saveStart = Clock::now();
        if (!SaveJobFile(*doc, path))
            return Fail("cannot save " + std::string(argv[2]));
        std::printf("cells %lld build_s %.3f save_s %.3f file_mb %.1f rss_before_mb %.0f peak_mb %.0f\n",
                    static_cast<long long>(side) * side, buildSeconds, Seconds(saveStart),
                    std::filesystem::file_size(argv[2]) / 1048576.0, before, StatusMegabytes("VmHWM"));
        return 0;
    }
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    const auto loadStart = Clock::now();
    if (!LoadJobFile(*doc, path, report))
        return Fail("cannot load " + std::string(argv[2]) + ": " + ToUtf8(report.error));
    const double loadSeconds = Seconds(loadStart);
    std::printf("triangles %u load_s %.3f peak_mb %.0f\n", Triangles(*doc), loadSeconds,
                StatusMegabytes("VmHWM"));
    return 0;
}
