// bench_waterline FILE.stl DIAMETER STEPDOWN TOLERANCE THREADS
//
// Reads a binary STL, builds the bucket grid and the fibre net of a waterline
// run with a ball of the given diameter, traces every level on THREADS
// workers, links the levels depth first and orders the stacks of every level,
// and prints one line:
//   triangles N levels N crossings N profiles N stacks N net_s S trace_s S link_s S order_s S threads N
// THREADS 0 takes every hardware thread. The stacks are the profiles that head
// a chain after depth linking, each ordered by its path. The timing lines of
// the depth linking go to stdout before the figures.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "camlib/Tuning.h"
#include "camlib/WaterlineLevels.h"
#include "camlib/WaterlineStacks.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_net.h"
#include "bench_args.h"
#include "drop_cutter_grid.h"

namespace {

bool Number(const char* text, double& value)
{
    return benchargs::ParseDouble(text, value) && value > 0;
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "bench_waterline: %s\nusage: bench_waterline FILE.stl DIAMETER STEPDOWN TOLERANCE THREADS\n", why);
    return 2;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return Usage("five arguments expected");
    double diameter = 0, stepdown = 0, tolerance = 0;
    if (!Number(argv[2], diameter) || !Number(argv[3], stepdown) || !Number(argv[4], tolerance))
        return Usage("DIAMETER, STEPDOWN and TOLERANCE must be numbers above 0");
    int threads = 0;
    if (!benchargs::ParseThreads(argv[5], threads))
        return Usage("THREADS must be a whole number, 0 for every hardware thread");

    benchdrop::Model model;
    if (!benchdrop::LoadModel(argv[1], diameter, model))
        return Usage("no triangles read: FILE.stl must be a binary STL");

    const double r = diameter / 2;
    const bv::cl_cutter ball(r, r, r, 4 * diameter, r, 0);
    bv::cl_net net(tolerance);
    const double spacing = std::max(ball.RadiusAtHeight(tolerance) / std::sqrt(2.0), 2 * tolerance);
    auto start = std::chrono::steady_clock::now();
    if (!net.Build(model.grid, model.box, spacing, tolerance / GetSampleDivisor(), &ball, model.box.min.z, tolerance,
                   bv::progress::Create()))
        return Usage("the net was not built");
    const double netSeconds = Since(start);

    std::vector<waterline::Level> levels = waterline::ComputeLevels(model.box, stepdown, spacing, bv::progress::Create());
    long long crossings = 0;
    for (const waterline::Level& level : levels) {
        ProjectedPointChain chain;
        net.FindLevelCrossings(chain, level.z);
        crossings += static_cast<long long>(chain.size());
    }

    waterline::LevelInputs in;
    in.bounds = model.box;
    in.net = &net;
    in.cutter = &ball;
    in.target = model.grid.get();
    in.tolerance = tolerance;
    start = std::chrono::steady_clock::now();
    waterline::TraceLevels(in, levels, threads);
    const double traceSeconds = Since(start);
    long long profiles = 0;
    for (const waterline::Level& level : levels)
        profiles += static_cast<long long>(level.profiles.size());

    start = std::chrono::steady_clock::now();
    waterline::LinkByDepth(levels, true, r, tolerance, bv::progress::Create());
    const double linkSeconds = Since(start);

    long long stacks = 0;
    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < levels.size(); ++i) {
        std::vector<std::shared_ptr<waterline::Stack>> level;
        for (const auto& profile : levels[i].profiles) {
            auto stack = std::make_shared<waterline::Stack>();
            stack->path = profile->path;
            stack->level = static_cast<int>(i);
            stack->z = profile->path.points.empty() ? 0.0 : profile->path.points.front().z;
            level.push_back(std::move(stack));
        }
        waterline::OrderStacks(level, bv::progress::Create());
        stacks += static_cast<long long>(level.size());
    }
    const double orderSeconds = Since(start);

    std::printf("triangles %zu levels %zu crossings %lld profiles %lld stacks %lld net_s %.3f trace_s %.3f link_s %.3f "
                "order_s %.3f threads %d\n",
                model.facets.size(), levels.size(), crossings, profiles, stacks, netSeconds, traceSeconds,
                linkSeconds, orderSeconds, threads);
    return 0;
}
