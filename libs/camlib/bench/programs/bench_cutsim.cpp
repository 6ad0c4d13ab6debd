// bench_cutsim MOVES CELLS DIAMETER KIND
//
// Sweeps a roughing-like zig-zag of MOVES straight moves through a square
// height raster of CELLS cells a side (cell 0.05 mm), then meshes what is
// left, and prints one line:
//   cells N moves N cut_s S reduce_s S triangles N cancel_ms N peak_mb N
// where cancel_ms is how long the mesh runs on after a cancel halfway through.
// KIND is flat, ball, bull or taper (a tapered ball). The passes run along x
// at 40 % of the diameter apart, level by level, each broken into short moves
// as a roughing path is, so a move's cells are those of its bounding rectangle.

#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_args.h"
#include "bv/progress.h"
#include "camlib/CutSimulation.h"
#include "camlib/ReduceMesh.h"

namespace {

constexpr double kCell = 0.05;
constexpr int kLevels = 4;
constexpr double kDepthPerLevel = 2.0;

int Usage(const char* why)
{
    std::fprintf(stderr, "bench_cutsim: %s\nusage: bench_cutsim MOVES CELLS DIAMETER KIND\n", why);
    return 2;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool MakeProfile(const std::string& kind, double radius, CutToolProfile& profile)
{
    if (kind == "flat")
        profile = CutToolProfile::Flat(radius, 4 * radius);
    else if (kind == "ball")
        profile = CutToolProfile::Ball(radius, 4 * radius);
    else if (kind == "bull")
        profile = CutToolProfile::Bull(radius, radius / 4, 4 * radius);
    else if (kind == "taper") {
        profile = CutToolProfile::Ball(radius, 4 * radius);
        profile.SetTaper(10.0, 2 * radius);
    } else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Usage("four arguments expected");
    int moves = 0, cells = 0;
    double diameter = 0;
    if (!benchargs::ParseInt(argv[1], moves) || moves < 1)
        return Usage("MOVES must be a whole number above 0");
    if (!benchargs::ParseInt(argv[2], cells) || cells < 2 || cells > 4096)
        return Usage("CELLS must be a whole number from 2 to 4096");
    if (!benchargs::ParseDouble(argv[3], diameter) || diameter <= 0)
        return Usage("DIAMETER must be a number above 0");
    CutToolProfile profile;
    if (!MakeProfile(argv[4], diameter / 2, profile))
        return Usage("KIND must be flat, ball, bull or taper");

    spdlog::set_level(spdlog::level::warn);  // one line of figures, nothing else
    const double side = (cells - 1) * kCell;
    CutSimulation sim;
    sim.Init(cells, cells, kCell, 0.0, -kLevels * kDepthPerLevel - 1.0, Point2d(0, 0));
    sim.SetTool(profile);

    // Passes per level from the stepover; moves per pass from the total.
    const double stepover = 0.4 * diameter;
    const int passes = std::max(1, static_cast<int>(side / stepover) + 1);
    const int perPass = std::max(1, moves / (kLevels * passes));
    const double moveLength = side / perPass;

    const auto cutStart = std::chrono::steady_clock::now();
    int made = 0;
    Point at(0, 0, 0);
    for (int level = 1; level <= kLevels && made < moves; ++level) {
        const double z = -level * kDepthPerLevel;
        for (int p = 0; p < passes && made < moves; ++p) {
            const double y = std::min(p * stepover, side);
            const bool forward = p % 2 == 0;
            const Point start(forward ? 0.0 : side, y, z);
            sim.Sweep(at, start, -1);
            at = start;
            ++made;
            for (int k = 1; k <= perPass && made < moves; ++k) {
                const double x = forward ? k * moveLength : side - k * moveLength;
                const Point next(x, y, z);
                sim.Sweep(at, next, -1);
                at = next;
                ++made;
            }
        }
    }
    const double cutSeconds = Seconds(cutStart);

    const auto reduceStart = std::chrono::steady_clock::now();
    std::vector<tri> mesh;
    const CutSimGrid& grid = *sim.GetGrid();
    ReduceMesh(mesh, grid, grid.GetCellSize(), 1.0, 0.001, 10.0, grid.GetBottom());
    const double reduceSeconds = Seconds(reduceStart);

    // The same mesh again, cancelled halfway through.
    bv::kill_flag_t cancel;
    std::atomic<bool> ended{false};
    std::chrono::steady_clock::time_point cancelledAt{};
    std::thread canceller([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!ended && Seconds(start) < reduceSeconds / 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        cancelledAt = std::chrono::steady_clock::now();
        cancel.Kill();
    });
    std::vector<tri> cancelled;
    ReduceMesh(cancelled, grid, grid.GetCellSize(), 1.0, 0.001, 10.0, grid.GetBottom(), nullptr, &cancel);
    const auto end = std::chrono::steady_clock::now();
    ended = true;
    canceller.join();
    const double cancelMs = std::chrono::duration<double, std::milli>(end - cancelledAt).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("cells %d moves %d cut_s %.3f reduce_s %.3f triangles %zu cancel_ms %.1f peak_mb %.0f\n",
                cells * cells, made, cutSeconds, reduceSeconds, mesh.size(), cancelMs, usage.ru_maxrss / 1024.0);
    return 0;
}
