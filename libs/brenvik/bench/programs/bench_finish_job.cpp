// bench_finish_job JOB.bvf
//
// Measures what the parallel finishing of a job holds, for the figures its
// memory estimate is made from. It calculates the job and prints, for every
// parallel finishing operation (also inside a composite finishing one):
//   samples N points N paths N bands N kept_points N moves N kept_mb N
//   points_per_sample N kept_bytes_per_sample N kept_bytes_per_point N band_mb N
//   band_bytes_per_point N open_path_mb N open_path_bytes_per_point N estimate_mb N
// points are the refined points; kept_mb is the heap its toolpath holds
// (what clearing the toolpath gives back); estimate_mb what its check
// estimated before the run; then one line:
//   calc_s S peak_mb N

#include <malloc.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/progress.h"
#include "../../../bv/bench/peak_memory.h"
#include "../../../bv/tests/quiet_progress_bar.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Moves.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"

namespace {

double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

std::vector<bvOpParallelFinish*> Finishes(CJob& job)
{
    std::vector<bvOpParallelFinish*> found;
    for (const auto& setup : job.GetSetups())
        for (const auto& op : setup->GetOps()) {
            if (auto* finish = dynamic_cast<bvOpParallelFinish*>(op.get()))
                found.push_back(finish);
            else if (auto* composite = dynamic_cast<bvOpFinish*>(op.get()))
                found.push_back(&composite->GetParallel());
        }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_finish_job JOB.bvf\n");
        return 2;
    }
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_finish_job"));
    RegisterMachineOps();
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    if (!LoadJobFile(*doc, ToWide(argv[1]), report)) {
        std::fprintf(stderr, "bench_finish_job: cannot load %s\n", argv[1]);
        return 1;
    }
    const auto job = doc->GetJob();
    const auto start = std::chrono::steady_clock::now();
    std::wstring error;
    if (!job->Calculate(doc->GetGeometry(), std::make_shared<QuietProgressBar>(), error)) {
        std::fprintf(stderr, "bench_finish_job: calculation failed: %s\n", ToUtf8(error).c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (bvOpParallelFinish* finish : Finishes(*job)) {
        const auto& f = finish->GetLastRunFigures();
        long long kept = 0;
        for (const auto& m : finish->GetMoves())
            if (const auto* linear = dynamic_cast<const CMultiLinearMove*>(m.get()))
                kept += static_cast<long long>(linear->points.size());
        const std::size_t moves = finish->GetMoves().size();
        malloc_trim(0);
        const double before = HeapBytes();
        finish->ClearToolpath();
        const double bytes = before - HeapBytes();
        const double samples = static_cast<double>(std::max(1LL, f.samples));
        std::printf("samples %lld points %lld paths %d bands %d kept_points %lld moves %zu kept_mb %.1f "
                    "points_per_sample %.2f kept_bytes_per_sample %.1f kept_bytes_per_point %.1f band_mb %.0f "
                    "band_bytes_per_point %.1f open_path_mb %.0f open_path_bytes_per_point %.2f estimate_mb %.0f\n",
                    f.samples, f.points, f.paths, f.bands, kept, moves, bytes / 1048576.0,
                    static_cast<double>(f.points) / samples, bytes / samples,
                    bytes / static_cast<double>(std::max(1LL, kept)), f.bandBytes / 1048576.0,
                    f.bandBytes / (static_cast<double>(f.points) / std::max(1, f.bands)), f.openPathBytes / 1048576.0,
                    f.openPathBytes / static_cast<double>(std::max(1LL, f.points)), f.estimateBytes / 1048576.0);
    }
    std::printf("calc_s %.3f peak_mb %.0f\n", seconds, PeakMegabytes());
    return 0;
}
