// Relief smoothing and export on a 1000 x 1000 relief. Peak memory is the
// process's high-water mark (Linux ru_maxrss), so run one benchmark at a time
// (--benchmark_filter) to read it per case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "../../bv/bench/peak_memory.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefUi.h"
#include "bv/progress.h"
#include "brenvik/RopSmoothRelief.h"
#include "brenvik/Undo.h"
#include "bv/DelaunaySubdivision.h"
#include "bv/FileWriter3d.h"

namespace {

constexpr int kSize = 1000;

// Noise is the worst case of the export (nearly every cell kept); a smooth
// dome over a flat floor is the usual photograph-like case.
std::shared_ptr<bvReliefModel> MakeRelief(bool noise, int size = kSize)
{
    auto relief = std::make_shared<bvReliefModel>();
    ReliefImage image(size, size);
    std::mt19937 random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - size / 2.0, y - size / 2.0) / (size / 3.0);
            const auto v = static_cast<unsigned char>(noise ? random() % 256 : (r < 1 ? 255 * std::sqrt(1 - r * r) : 0));
            image.SetRGB(x, y, v, v, v);
        }
    relief->SetImage(image, 0.1, 5.0, false, nullptr);
    return relief;
}

std::wstring TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).wstring();
}

void BM_SmoothRelief(benchmark::State& state)
{
    auto relief = MakeRelief(true);
    for (auto _ : state) {
        auto op = std::make_shared<bvRopSmoothRelief>(50, int(state.range(0)));
        std::shared_ptr<undo::bvUndo> undo;
        op->Apply(relief.get(), undo, nullptr);
    }
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["cells"] = double(kSize) * kSize;
}
BENCHMARK(BM_SmoothRelief)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// The export's display as a window would see it: the longest time between two
// of its answers, and the moment its last part reached its end, where a window
// hides.
class TimedExportDisplay : public ReliefCompositeBar {
public:
    using Clock = std::chrono::steady_clock;

    class Part : public bvProgressBar {
    public:
        explicit Part(TimedExportDisplay& display, bool last) : display(display), last(last) {}
        bool Update(unsigned) override
        {
            display.Answer();
            return true;
        }
        void Done() override
        {
            display.Answer();
            if (last)
                display.hidden = Clock::now();
        }
        void Show() override {}
        void Hide() override {}
        void SetMessage(std::wstring) override {}
        bool IsShown() override { return true; }
        void SetRange(int, int, std::wstring) override {}
        void StartMulti(int, std::wstring) override {}
        std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

    private:
        TimedExportDisplay& display;
        bool last;
    };

    explicit TimedExportDisplay(int parts) : parts(parts) {}
    std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring) override
    {
        return std::make_shared<Part>(*this, index == parts - 1);
    }
    void Show() override {}
    void Done() override {}
    void Answer()
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - answered).count());
        answered = now;
    }

    // The longest stretch from the call (at `answered` when it began) to its
    // return at `returned` in which no window answered: with no window at
    // all, the whole call.
    double Unwatched(Clock::time_point returned) const
    {
        return std::max(longest, std::chrono::duration<double>(returned - answered).count());
    }

    int parts;
    Clock::time_point answered;
    Clock::time_point hidden;
    double longest = 0;
};

// Runs `save` with the export's display installed and sets the counters of
// what a window would have seen.
template <class Save>
void TimeExport(benchmark::State& state, int parts, const std::wstring& path, Save&& save)
{
    auto display = std::make_shared<TimedExportDisplay>(parts);
    ReliefUi ui = GetReliefUi();
    ui.createCompositeBar = [display](const std::wstring&, int) { return display; };
    SetReliefUi(ui);
    for (auto _ : state) {
        display->answered = display->hidden = TimedExportDisplay::Clock::now();
        benchmark::DoNotOptimize(save());
    }
    const auto returned = TimedExportDisplay::Clock::now();
    SetReliefUi(ReliefUi{});
    state.counters["longest_unanswered_s"] = display->Unwatched(returned);
    state.counters["after_window_s"] = std::chrono::duration<double>(returned - display->hidden).count();
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] = PeakMegabytes();
    std::filesystem::remove(path);
}

// Written beside the build rather than in a memory-backed folder, so that
// reaching the disk takes what it takes for a user. Counters: the longest time
// the window answered nothing, and how long the export went on after its
// window would have hidden (the file's end, sync and rename). Arguments: 1
// for noise, the side in cells (3464: the largest relief, 12 M cells).
void BM_SaveSolid(benchmark::State& state)
{
    auto relief = MakeRelief(state.range(0) != 0, int(state.range(1)));
    const std::wstring path = (std::filesystem::current_path() / "bench_relief_solid.stl").wstring();
    TimeExport(state, 6, path, [&] { return relief->SaveSolid(path); });
}
BENCHMARK(BM_SaveSolid)
    ->ArgNames({"noise", "side"})
    ->Args({0, kSize})
    ->Args({1, kSize})
    ->Args({0, 3464})
    ->Args({1, 3464})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Every cell two facets, a side of range(0) cells: 3464 is the largest relief
// (12 M cells, 24 M facets).
void BM_SaveGrid(benchmark::State& state)
{
    auto relief = MakeRelief(false, int(state.range(0)));
    const std::wstring path = (std::filesystem::current_path() / "bench_relief_grid.stl").wstring();
    TimeExport(state, 1, path, [&] { return relief->SaveGrid(path); });
}
BENCHMARK(BM_SaveGrid)->Arg(1000)->Arg(3464)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the "Save as 3D" mesh write does with a Delaunay mesh: its triangles
// taken, written and the file sealed beside its target.
bool WriteSealed(DelaunaySubdivision& mesh, bv::FileWriter3d& writer, const std::wstring& path)
{
    std::vector<PointTriangle> triangles;
    mesh.GetTriangles(triangles, true);
    if (!writer.Open(path))
        return false;
    for (const PointTriangle& t : triangles) {
        Point n = (t.vertex1 - t.vertex0).Cross(t.vertex2 - t.vertex0);
        if (!n.Normalize())
            n = Point(0, 0, 0);
        writer.AddFacet(t.vertex0, t.vertex1, t.vertex2, n);
    }
    return writer.Seal();
}

// A mesh of range(0)^2 points at random heights (about twice as many
// triangles), written as the GUI thread used to write it, then as it does
// now: on a worker up to the sealed file, the GUI thread only putting it in
// place. Counters: the GUI thread's longest stretch without a window each way.
void BM_WriteMesh(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int side = int(state.range(0));
    DelaunaySubdivision mesh(Point(-side, -side, 0), Point(4.0 * side, -side, 0), Point(-side, 4.0 * side, 0));
    std::mt19937 random(7);
    // Row by row, each the other way, so each point is found near the last.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mesh.InsertSite(Point((y % 2) ? side - 1 - x : x, y, double(random() % 256) / 50.0));
    const std::wstring path = (std::filesystem::current_path() / "bench_relief_mesh.stl").wstring();
    double before = 0, worker = 0, after = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            bv::STLWriter writer;
            benchmark::DoNotOptimize(WriteSealed(mesh, writer, path) && writer.Close());
        }
        const auto t1 = Clock::now();
        bv::STLWriter writer;
        benchmark::DoNotOptimize(WriteSealed(mesh, writer, path));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(writer.Close());
        const auto t3 = Clock::now();
        before = std::chrono::duration<double>(t1 - t0).count();
        worker = std::chrono::duration<double>(t2 - t1).count();
        after = std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["gui_before_s"] = before;
    state.counters["worker_s"] = worker;
    state.counters["gui_after_s"] = after;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteMesh)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveImage(benchmark::State& state)
{
    auto relief = MakeRelief(false);
    const std::wstring path = TempPath("bench_relief.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(relief->SaveImage(path));
    state.counters["peak_MB"] = PeakMegabytes();
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveImage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
