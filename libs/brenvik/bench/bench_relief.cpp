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

namespace {

constexpr int kSize = 1000;

// Noise is the worst case of the export (nearly every cell kept); a smooth
// dome over a flat floor is the usual photograph-like case.
std::shared_ptr<bvReliefModel> MakeRelief(bool noise)
{
    auto relief = std::make_shared<bvReliefModel>();
    ReliefImage image(kSize, kSize);
    std::mt19937 random(7);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x - kSize / 2.0, y - kSize / 2.0) / (kSize / 3.0);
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

    std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring) override
    {
        return std::make_shared<Part>(*this, index == 5);
    }
    void Show() override { answered = Clock::now(); }
    void Done() override {}
    void Answer()
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - answered).count());
        answered = now;
    }

    Clock::time_point answered;
    Clock::time_point hidden;
    double longest = 0;
};

// Written beside the build rather than in a memory-backed folder, so that
// reaching the disk takes what it takes for a user. Counters: the longest time
// the window answered nothing, and how long the export went on after its
// window would have hidden (the file's end, sync and rename).
void BM_SaveSolid(benchmark::State& state)
{
    auto relief = MakeRelief(state.range(0) != 0);
    const std::wstring path = (std::filesystem::current_path() / "bench_relief_solid.stl").wstring();
    auto display = std::make_shared<TimedExportDisplay>();
    ReliefUi ui = GetReliefUi();
    ui.createCompositeBar = [display](const std::wstring&, int) { return display; };
    SetReliefUi(ui);
    for (auto _ : state)
        benchmark::DoNotOptimize(relief->SaveSolid(path));
    const auto returned = TimedExportDisplay::Clock::now();
    SetReliefUi(ReliefUi{});
    state.counters["longest_unanswered_s"] = display->longest;
    state.counters["after_window_s"] = std::chrono::duration<double>(returned - display->hidden).count();
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] = PeakMegabytes();
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveSolid)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveGrid(benchmark::State& state)
{
    auto relief = MakeRelief(false);
    const std::wstring path = TempPath("bench_relief_grid.stl");
    for (auto _ : state)
        benchmark::DoNotOptimize(relief->SaveGrid(path));
    state.counters["peak_MB"] = PeakMegabytes();
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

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
