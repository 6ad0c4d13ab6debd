// The two triangulations on what the relief export gives them: a regular
// height grid for the sweep, and points inserted one by one near each other
// for the quad-edge subdivision.
#include "bv/DelaunaySubdivision.h"
#include "bv/triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void SweepGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The arguments are points per side: 100, 316 and 1000 give 10,000, 99,856 and 1,000,000
    // points. Up to rounding, the four corners of a grid square lie on one circle in plan, so
    // either diagonal is a valid Delaunay choice.
    std::vector<Point> grid;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            grid.emplace_back(j * 0.1, i * 0.1, std::sin(i * 0.05) * std::cos(j * 0.07));
    for (auto _ : state) {
        // Each pass works on its own copy, so nothing done to pts can carry over to the next one.
        // The copying is timed too.
        std::vector<Point> pts = grid;
        std::vector<DelaunayTriangle> tris;
        int count = 0;
        benchmark::DoNotOptimize(Triangulate(pts, tris, count));
        state.counters["triangles"] = count;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(grid.size()));
}
BENCHMARK(SweepGrid)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

// Scattered points, 10^4 to 10^6: the time per point shows how the cost grows.
void SweepRandom(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Point> input;
    uint32_t s = 1;
    auto next = [&] {
        // The product wraps modulo 2^32, as unsigned arithmetic does, and the top 24 bits divided
        // by 2^24 give a value from 0 up to but not including 1. From s = 1 the next state is
        // 1015568748, and 3967065 / 16777216 is about 0.236. The fixed seed repeats the same
        // sequence in every run.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < n; ++i)
        input.emplace_back(next() * 1000, next() * 1000, next());
    for (auto _ : state) {
        std::vector<Point> pts = input;
        std::vector<DelaunayTriangle> tris;
        int count = 0;
        benchmark::DoNotOptimize(Triangulate(pts, tris, count));
        state.counters["triangles"] = count;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SweepRandom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void QuadEdgeInsertions(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The starting triangle must enclose every site. Its slanted sides are about 4472 from the
        // origin, while the farthest site of a million lies just under 1000 out. It is built anew
        // each pass because the insertions change it.
        DelaunaySubdivision sub(Point(-1e4, -1e4, 0), Point(1e4, -1e4, 0), Point(0, 1e4, 0));
        uint32_t s = 1;
        for (int i = 0; i < n; ++i) {
            s = s * 1664525u + 1013904223u;
            // A radius of sqrt(i) with a constant turn of 2.4 rad spreads the sites evenly over a
            // growing disc: about r * r of them lie within radius r, so site 10,000 sits at radius
            // 100. The generator supplies only the heights.
            const double r = std::sqrt(static_cast<double>(i));
            sub.InsertSite(Point(r * std::cos(i * 2.4), r * std::sin(i * 2.4), (s >> 8) / 16777216.0));
        }
        std::vector<PointTriangle> tris;
        benchmark::DoNotOptimize(sub.GetTriangles(tris, true));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(QuadEdgeInsertions)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Uniform random sites in random order, as far apart from one insertion to the next as they come.
void QuadEdgeRandomSites(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The sites fill the square from 0 to 1000, inside this triangle too: its right side is 2x
        // + y = 10,000, and the square reaches at most 3000.
        DelaunaySubdivision sub(Point(-1e4, -1e4, 0), Point(1e4, -1e4, 0), Point(0, 1e4, 0));
        uint32_t s = 7;
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) / 16777216.0;
        };
        for (int i = 0; i < n; ++i)
            sub.InsertSite(Point(next() * 1000, next() * 1000, next()));
        std::vector<PointTriangle> tris;
        // Collecting the triangles is timed together with the insertions.
        benchmark::DoNotOptimize(sub.GetTriangles(tris, true));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(QuadEdgeRandomSites)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
