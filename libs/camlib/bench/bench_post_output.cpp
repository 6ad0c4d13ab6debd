// Writing a large job's G-code: one million moves through a shipped definition
// into a file, with the time per move and the process's peak memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>

#include "bv/str.h"
#include "camlib/PostOutput.h"

namespace {

// Plays a synthetic job through CPostOutput into a file in the temp directory. Each iteration
// loads the definition, opens the same path, sets the retract height and rates, sends the moves
// and closes the file. Size and peak memory are read once after the loop, and the file is then
// removed.
void BM_PostOutputFile(benchmark::State& state)
{
    const int moves = static_cast<int>(state.range(0));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_post_output.ngc";
    for (auto _ : state) {
        CPostOutput out(Dimension::FromMM(0.01));
        // Load runs first, and the short-circuit leaves the file unopened when it fails.
        if (!out.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/LinuxCNC_mm.con")) || !out.Open(file.wstring())) {
            state.SkipWithError("cannot load the definition or open the file");
            return;
        }
        out.SetRetractHeight(10);
        out.SetFeedrate(1200);
        out.SetPlungeRate(300);
        out.Start();
        for (int i = 0; i < moves; ++i) {
            const double t = i * 0.001;
            switch (i % 8) {
            case 0: out.Rapid(Point(std::cos(t) * 50, std::sin(t) * 50, 5)); break;
            case 1: out.Plunge(-1); break;
            case 6: out.ArcXY(Point(0, 0, -1), Point(40, 0, -1), Point(0, 40, -1), true); break;
            case 7: out.Retract(); break;
            default: out.Linear(Point(std::cos(t) * 40 + i % 5, std::sin(t) * 40, -1)); break;
            }
        }
        out.SetSpindleSpeed(0);
        if (!out.Close())
            state.SkipWithError("writing failed");
    }
    std::error_code ec;
    // Must come before the remove; the error_code overload reports a missing file through ec
    // instead of throwing.
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file, ec)) / 1e6;
    std::filesystem::remove(file, ec);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 shows as 200.
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BM_PostOutputFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
