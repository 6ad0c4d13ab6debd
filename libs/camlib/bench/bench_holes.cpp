// Hole finding on a perforated plate: every hole is found as a loop at the top
// and at the bottom of the plate, and the two records are merged.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bv/PolygonObject.h"
#include "camlib/Holes.h"

namespace {

std::shared_ptr<bvPolygonObject> Plate(int holes)
{
    std::vector<CPolylinef> loops;
    for (int k = 0; k < holes; ++k) {
        const double cx = (k % 100) * 10.0, cy = (k / 100) * 10.0, r = 1 + (k % 3);
        for (double z : {0.0, -6.0}) {
            CPolylinef loop;
            for (int i = 0; i <= 24; ++i) {
                const double a = 2 * M_PI * (i % 24) / 24;
                loop.Add(Point(cx + r * std::cos(a), cy + r * std::sin(a), z));
            }
            loops.push_back(loop);
        }
    }
    return MakePolygonObject(0, {}, {}, loops);
}

void BM_FindHolesPlate(benchmark::State& state)
{
    auto plate = Plate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<hole> holes;
        FindHoles(plate, holes, 0.127);
        benchmark::DoNotOptimize(holes.size());
    }
}
BENCHMARK(BM_FindHolesPlate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
