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
#include <string>
#include <vector>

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
        explicit Part(TimedExportDisplay& display, int index, bool last) : display(display), index(index), last(last) {}
        bool Update(unsigned position) override
        {
            display.Answer(index, maximum > 0 ? double(position) / maximum : 0.0);
            if (index != display.cancelPart || maximum <= 0 || double(position) < display.cancelAt * maximum)
                return true;
            if (display.cancelled == Clock::time_point())
                display.cancelled = Clock::now();
            return false;
        }
        void Done() override
        {
            display.Answer(index, 1.0);
            if (last)
                display.hidden = Clock::now();
        }
        void Show() override {}
        void Hide() override {}
        void SetMessage(std::wstring) override {}
        bool IsShown() override { return true; }
        void SetRange(int, int max, std::wstring) override { maximum = max; }
        void StartMulti(int, std::wstring) override {}
        std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

    private:
        TimedExportDisplay& display;
        int index;
        bool last;
        int maximum = 0;
    };

    explicit TimedExportDisplay(int parts) : parts(parts) {}
    std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring) override
    {
        partStarts.push_back(Clock::now());
        return std::make_shared<Part>(*this, index, index == parts - 1);
    }
    void Show() override {}
    void Done() override {}
    // An answer in part `index` at `share` of its range.
    void Answer(int index, double share)
    {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double>(now - answered).count();
        if (gap > longest) {
            longest = gap;
            longestEndedAt = index + std::min(share, 0.99);
        }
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
    // Where the longest stretch ended: the part's index plus the share of its range.
    double longestEndedAt = -1;
    // When each part was taken.
    std::vector<Clock::time_point> partStarts;
    // The part that answers Cancel once its position reaches `cancelAt` of
    // its range (none when negative), and when it first did.
    int cancelPart = -1;
    double cancelAt = 0;
    Clock::time_point cancelled;
};

// Runs `save` with the export's display installed and sets the counters of
// what a window would have seen.
template <class Save>
void TimeExport(benchmark::State& state, int parts, const std::wstring& path, Save&& save, int cancelPart = -1,
                double cancelAt = 0)
{
    auto display = std::make_shared<TimedExportDisplay>(parts);
    display->cancelPart = cancelPart;
    display->cancelAt = cancelAt;
    ReliefUi ui = GetReliefUi();
    ui.createCompositeBar = [display](const std::wstring&, int) { return display; };
    SetReliefUi(ui);
    for (auto _ : state) {
        display->answered = display->hidden = TimedExportDisplay::Clock::now();
        benchmark::DoNotOptimize(save());
    }
    const auto returned = TimedExportDisplay::Clock::now();
    SetReliefUi(ReliefUi{});
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    state.counters["longest_unanswered_s"] = display->Unwatched(returned);
    state.counters["longest_ended_at"] = display->longestEndedAt;
    if (cancelPart >= 0) {
        // From the first Cancel answered to the export's return.
        state.counters["cancel_answer_s"] =
            display->cancelled == TimedExportDisplay::Clock::time_point() ? -1 : seconds(display->cancelled, returned);
        state.counters["peak_MB"] = PeakMegabytes();
        std::filesystem::remove(path);
        return;
    }
    state.counters["after_window_s"] = seconds(display->hidden, returned);
    // Each step's time, to weigh its share of the window's bar.
    for (std::size_t k = 0; k < display->partStarts.size(); ++k)
        state.counters["step" + std::to_string(k) + "_s"] =
            seconds(display->partStarts[k], k + 1 < display->partStarts.size() ? display->partStarts[k + 1] : returned);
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

// The closed solid of the smooth largest relief cancelled in step `step` once
// its window shows `percent` of that step. Counter: how long the export went
// on after its window first answered Cancel.
void BM_SaveSolidCancel(benchmark::State& state)
{
    static const auto relief = MakeRelief(false, 3464);
    const std::wstring path = (std::filesystem::current_path() / "bench_relief_cancel.stl").wstring();
    TimeExport(
        state, 6, path, [&] { return relief->SaveSolid(path); }, int(state.range(0)), state.range(1) / 100.0);
}
BENCHMARK(BM_SaveSolidCancel)
    ->ArgNames({"step", "percent"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {10, 50, 90}})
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
    auto relief = MakeRelief(false, int(state.range(0)));
    const std::wstring path = TempPath("bench_relief.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(relief->SaveImage(path));
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveImage)->Arg(kSize)->Arg(3464)->Iterations(1)->Unit(benchmark::kMillisecond);

// The picture of the largest relief (range(0): 1 for noise) made and encoded,
// told to stop once it has done range(1) percent. Counters: how long it went
// on after the first stop, and the longest time between two of its asks.
void BM_EncodeImageCancel(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto relief = MakeRelief(state.range(0) != 0, 3464);
    const double stopAt = state.range(1) / 100.0;
    Clock::time_point stopped, asked;
    double longest = 0, longestEndedAt = -1;
    for (auto _ : state) {
        std::string png;
        stopped = Clock::time_point();
        asked = Clock::now();
        benchmark::DoNotOptimize(relief->EncodeImage(png, [&](double share) {
            const auto now = Clock::now();
            if (std::chrono::duration<double>(now - asked).count() > longest) {
                longest = std::chrono::duration<double>(now - asked).count();
                longestEndedAt = share;
            }
            asked = now;
            if (share < stopAt)
                return true;
            if (stopped == Clock::time_point())
                stopped = now;
            return false;
        }));
    }
    const auto returned = Clock::now();
    state.counters["stop_answer_s"] =
        stopped == Clock::time_point() ? -1 : std::chrono::duration<double>(returned - stopped).count();
    state.counters["longest_unasked_s"] = longest;
    state.counters["longest_ended_at"] = longestEndedAt;
}
BENCHMARK(BM_EncodeImageCancel)
    ->ArgNames({"noise", "percent"})
    ->ArgsProduct({{0, 1}, {1, 10, 50, 90}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
