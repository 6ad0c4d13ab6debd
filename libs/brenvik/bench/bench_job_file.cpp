// Saving and loading job files whose model is a wavy surface of about 100k or
// 1M triangles. peak_mb is the resident high-water mark while the case ran
// (reset before each case through /proc/self/clear_refs; the document built
// for it counts in; run one case at a time for the cleanest figure); file_mb is the size of the compressed file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/str.h"

namespace {

// Freed heap is handed back first, so an earlier case's memory does not count.
void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// n x n cells of two triangles each over 100 x 100 mm.
std::shared_ptr<CBrenvikDoc> SurfaceDocument(int n)
{
    const auto height = [n](int i, int j) {
        return 5.0 + 2.0 * std::sin(i * 12.0 / n) * std::cos(j * 9.0 / n);
    };
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(2 * n * n));
    const double step = 100.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Point a(i * step, j * step, height(i, j)), b((i + 1) * step, j * step, height(i + 1, j));
            const Point c((i + 1) * step, (j + 1) * step, height(i + 1, j + 1)), d(i * step, (j + 1) * step, height(i, j + 1));
            faces.emplace_back(a, b, c, Point(0, 0, 1));
            faces.emplace_back(a, c, d, Point(0, 0, 1));
        }
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::move(faces)));
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    return doc;
}

// Cells per side for about 100k and 1M triangles.
int Cells(const benchmark::State& state)
{
    return static_cast<int>(std::lround(std::sqrt(state.range(0) * 1000.0 / 2.0)));
}

std::wstring TempPath(const char* name)
{
    return ToWide((std::filesystem::temp_directory_path() / name).string());
}

void BM_SaveJobFile(benchmark::State& state)
{
    ResetPeak();
    auto doc = SurfaceDocument(Cells(state));
    const std::wstring path = TempPath("bench_save.bvf");
    for (auto _ : state)
        if (!SaveJobFile(*doc, path))
            state.SkipWithError("save failed");
    state.counters["peak_mb"] = PeakMegabytes();
    state.counters["file_mb"] = std::filesystem::file_size(ToUtf8(path)) / 1048576.0;
    std::filesystem::remove(ToUtf8(path));
}

void BM_LoadJobFile(benchmark::State& state)
{
    const std::wstring path = TempPath("bench_load.bvf");
    SaveJobFile(*SurfaceDocument(Cells(state)), path);
    ResetPeak();
    for (auto _ : state) {
        auto doc = std::make_shared<CBrenvikDoc>();
        if (!LoadJobFile(*doc, path))
            state.SkipWithError("load failed");
    }
    state.counters["peak_mb"] = PeakMegabytes();
    std::filesystem::remove(ToUtf8(path));
}

} // namespace

// The argument is thousands of triangles.
BENCHMARK(BM_SaveJobFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadJobFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
