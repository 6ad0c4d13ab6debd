// The STEP import of one file: its time in each phase, peak memory, result
// and triangles; or, with --cancel-after, how long the import takes to answer
// a Cancel pressed that many seconds into it, in the phase it is in then.
// make_step_bench_files writes the files of the benchmarks.
//   bench_step_import FILE [--cancel-after SECONDS] [--log]
// --log shows the import's log lines (its estimate among them).
// Run one file a process: the peak is the high-water mark of this process or
// of the import's own (the import runs in the worker program).

#include <fmt/core.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../../camlib/bench/bench_args.h"
#include "brenvik/PolygonModel.h"
#include "stepimport/StepImport.h"
#include "bv/platform/memory_info.h"

namespace {

using Clock = std::chrono::steady_clock;

// The most this process or the import's own process held.
long PeakKilobytes()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return std::max(self.ru_maxrss, children.ru_maxrss);
}

// What this process and its children hold now.
double ResidentWithChildren()
{
    double bytes = double(bv::GetResidentMemoryBytes());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        while (children >> pid) {
            std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
            unsigned long long size = 0, resident = 0;
            if (statm >> size >> resident)
                bytes += double(resident) * double(::sysconf(_SC_PAGESIZE));
        }
    }
    return bytes;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const char* StatusName(StepImportStatus status)
{
    switch (status) {
    case StepImportStatus::Loaded: return "loaded";
    case StepImportStatus::NoGeometry: return "no geometry";
    case StepImportStatus::Cancelled: return "cancelled";
    case StepImportStatus::TooLarge: return "too large";
    case StepImportStatus::Broken: return "broken";
    }
    return "?";
}

constexpr std::array kPhases = {StepImportPhase::Reading, StepImportPhase::Transferring, StepImportPhase::Healing,
                                StepImportPhase::Estimating, StepImportPhase::Meshing};

void PrintResult(const std::string& path, const StepImportResult& result)
{
    fmt::print("{}: {}{}{}\n", path, StatusName(result.status), result.message.empty() ? "" : ": ", result.message);
}

// The time and the most memory of each phase, as the progress reports
// (about every 50 ms) see them: healing and transfer take turns, each counted
// whenever it is seen. The memory is what this process and the import's own
// hold above what this process held before the import (the import's process
// shares this one's pages until it writes to them, so they count twice).
void Measure(const std::string& path)
{
    std::array<double, kPhases.size()> seconds{}, peak{};
    auto last = Clock::now();
    const auto start = last;
    const double before = double(bv::GetResidentMemoryBytes());
    StepImportOptions options;
    options.progress = [&](StepImportPhase phase, double) {
        const auto now = Clock::now();
        const auto i = static_cast<std::size_t>(phase);
        seconds[i] += Seconds(now - last);
        peak[i] = std::max(peak[i], ResidentWithChildren() - before);
        last = now;
        return true;
    };
    CPolygonModel2 model;
    const StepImportResult result = ReadStep(path, model, options);
    PrintResult(path, result);
    fmt::print("  {:.3f} s in all:", Seconds(Clock::now() - start));
    for (const StepImportPhase phase : kPhases)
        fmt::print(" {} {:.3f} s ({:.0f} MB),", StepImportPhaseText(phase), seconds[static_cast<std::size_t>(phase)],
                   peak[static_cast<std::size_t>(phase)] / (1 << 20));
    fmt::print("\n  {} objects, {} triangles, peak {} kB\n", model.GetObjectCount(), model.GetTriangleCount(),
               PeakKilobytes());
}

// Every progress answer from the press on is no. The import's return is what
// the user waits for; the work it leaves behind is over once the next import
// may start, which an import of no file shows.
void MeasureCancel(const std::string& path, double after)
{
    const auto start = Clock::now();
    const auto pressed = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(after));
    StepImportPhase atPress = StepImportPhase::Reading;
    StepImportOptions options;
    options.progress = [&](StepImportPhase phase, double) {
        if (Clock::now() < pressed) {
            atPress = phase;
            return true;
        }
        return false;
    };
    CPolygonModel2 model;
    const StepImportResult result = ReadStep(path, model, options);
    const auto returned = Clock::now();
    if (returned < pressed) {
        PrintResult(path, result);
        fmt::print("  in {:.3f} s, before the press at {:.3f} s\n", Seconds(returned - start), after);
        return;
    }
    CPolygonModel2 none;
    ReadStep(path + ".none", none, {});
    const auto ended = Clock::now();
    fmt::print("{}: Cancel at {:.3f} s while {}: {} {:.3f} s later, its work ended {:.3f} s after the press, "
               "peak {} kB\n",
               path, after, StepImportPhaseText(atPress), StatusName(result.status), Seconds(returned - pressed),
               Seconds(ended - pressed), PeakKilobytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const bool log = argc > 2 && std::strcmp(argv[argc - 1], "--log") == 0;
    if (log)
        --argc;
    double after = -1;
    const bool cancel = argc == 4 && std::strcmp(argv[2], "--cancel-after") == 0 &&
                        benchargs::ParseDouble(argv[3], after) && after >= 0;
    if (argc != 2 && !cancel) {
        fmt::print(stderr, "usage: bench_step_import FILE [--cancel-after SECONDS] [--log]\n");
        return 2;
    }
    spdlog::set_level(log ? spdlog::level::info : spdlog::level::warn);
    if (cancel)
        MeasureCancel(argv[1], after);
    else
        Measure(argv[1]);
    return 0;
}
