// bench_dropcutter FILE.stl STEP DIAMETER THREADS [STRAY_M]
//
// Reads a binary STL, builds the bucket grid, drops a ball of the given
// diameter on a regular XY grid of the given step over the model's box grown
// by the diameter, and prints one line:
//   triangles N points N build_s S drop_s S points_per_s N threads N
// THREADS 0 takes every hardware thread. The same mesh, cutter, grid and
// thread count make the figure comparable with other batch drop-cutters.
// With STRAY_M, one small triangle STRAY_M metres off the model's corner
// joins the grid (a stray entity of a real file), and the ball is still
// dropped over the model alone.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_args.h"
#include "drop_cutter_grid.h"

namespace {

using benchargs::ParseDouble;
using benchargs::ParseInt;

int Usage(const char* why)
{
    std::fprintf(stderr, "bench_dropcutter: %s\nusage: bench_dropcutter FILE.stl STEP DIAMETER THREADS [STRAY_M]\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6)
        return Usage("four or five arguments expected");
    double step = 0, diameter = 0;
    int threads = 0;
    if (!ParseDouble(argv[2], step) || step <= 0)
        return Usage("STEP must be a number above 0");
    if (!ParseDouble(argv[3], diameter) || diameter <= 0)
        return Usage("DIAMETER must be a number above 0");
    if (!benchargs::ParseThreads(argv[4], threads))
        return Usage("THREADS must be a whole number, 0 for every hardware thread");

    double stray = 0;
    if (argc == 6 && (!ParseDouble(argv[5], stray) || stray < 0))
        return Usage("STRAY_M must be a number, 0 or more");

    benchdrop::Model model;
    if (!benchdrop::LoadModel(argv[1], diameter, model))
        return Usage("no triangles read: FILE.stl must be a binary STL");
    const BoundingBox terrain = model.box;
    if (stray > 0) {
        const Point far = model.box.min + Point(1000 * stray, 1000 * stray, 0);
        model.facets.push_back({far, far + Point(1, 0, 0), far + Point(0, 1, 0)});
        benchdrop::BuildGrid(model, diameter);
    }

    benchdrop::DropLayout layout;
    if (!benchdrop::LayOut(terrain, step, diameter, layout))
        return Usage("STEP is too small for the model's size");

    std::vector<double> sums;
    const double seconds = benchdrop::DropAll(*model.grid, layout, benchdrop::Ball(diameter), threads, sums);
    const long long points = layout.Points();
    std::printf("triangles %zu points %lld build_s %.3f drop_s %.3f points_per_s %.0f threads %d\n",
                model.facets.size(), points, model.buildSeconds, seconds,
                seconds > 0 ? static_cast<double>(points) / seconds : 0.0, threads);
    return 0;
}
