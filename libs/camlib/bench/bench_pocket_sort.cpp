// Times of the outline nesting that roughing runs on every depth level, on many
// small disjoint outlines with some nested ones, as a traced level gives them.
//
// Measured when the grid of boxes replaced the full box scans (100 / 1,000 / 5,000
// outlines, ms): BuildPocketTree 2.5 / 35 / 576 before, 2.1 / 20 / 102 after;
// IntersectPocketTrees of two levels 1.6 / 79 / 2148 before (a box test and a
// progress child for every pair), 0.8 / 8.3 / 54 after; MergePocketContours
// 0.6 / 17 / 306 before, 0.6 / 5.4 / 29 after. BuildPathTree on 2,000 outlines: 16.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "camlib/PocketSort.h"

namespace {

constexpr double kCell = 10.0;

CPolyline Star(std::mt19937& rng, double cx, double cy, double rMin, double rMax)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    CPolyline p;
    constexpr int kPoints = 12;
    for (int i = 0; i < kPoints; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / kPoints;
        const double r = radius(rng);
        p.AddPoint(cx + r * std::cos(t), cy + r * std::sin(t), 0);
    }
    p.Add(p.First());
    return p;
}

int Columns(int n) { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))); }

// n outlines on a jittered grid; every fifth cell also holds a nested outline.
std::vector<CPolyline> LevelOutlines(int n, double shift = 0.0)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::vector<CPolyline> out;
    const int columns = Columns(n);
    for (int i = 0; static_cast<int>(out.size()) < n; ++i) {
        const double cx = (i % columns + 0.5) * kCell + jitter(rng) + shift;
        const double cy = (i / columns + 0.5) * kCell + jitter(rng) + shift;
        out.push_back(Star(rng, cx, cy, 2.5, 4.0));
        if (i % 5 == 0 && static_cast<int>(out.size()) < n)
            out.push_back(Star(rng, cx, cy, 0.8, 1.5));
    }
    return out;
}

// Small islands in every third cell, inside the cell's outline.
std::vector<CPolyline> LevelIslands(int n)
{
    std::mt19937 rng(static_cast<unsigned>(n) + 1);
    std::vector<CPolyline> out;
    const int columns = Columns(n);
    for (int i = 0; i < n; i += 3)
        out.push_back(Star(rng, (i % columns + 0.5) * kCell + 1.8, (i / columns + 0.5) * kCell, 0.2, 0.4));
    return out;
}

// The operation's region: the field in four overlapping quarters.
std::vector<CPolyline> RegionOutlines(int n)
{
    const double side = Columns(n) * kCell;
    std::vector<CPolyline> out;
    for (int q = 0; q < 4; ++q) {
        const double x0 = (q % 2) * side / 2 - 1, y0 = (q / 2) * side / 2 - 1;
        CPolyline p;
        p.AddPoint(x0, y0, 0).AddPoint(x0 + side / 2 + 2, y0, 0).AddPoint(x0 + side / 2 + 2, y0 + side / 2 + 2, 0);
        p.AddPoint(x0, y0 + side / 2 + 2, 0).AddPoint(x0, y0, 0);
        out.push_back(p);
    }
    return out;
}

void BM_BuildPocketTree(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<CPolyline> contours = LevelOutlines(n);
    const std::vector<CPolyline> islands = LevelIslands(n);
    std::size_t nodes = 0;
    for (auto _ : state)
        nodes = pocket_sort::BuildPocketTree(contours, islands, bv::progress::Create()).size();
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_BuildPocketTree)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Roughing's case: the region list against a level's list. With second argument 1
// both lists are levels of n outlines, a worst case for the pair loop.
void BM_IntersectPocketTrees(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool levels = state.range(1) != 0;
    const pocket_sort::pocket_list a = pocket_sort::BuildPocketTree(
        levels ? LevelOutlines(n, 3.0) : RegionOutlines(n), {}, bv::progress::Create());
    const pocket_sort::pocket_list b =
        pocket_sort::BuildPocketTree(LevelOutlines(n), LevelIslands(n), bv::progress::Create());
    std::size_t nodes = 0;
    for (auto _ : state) {
        pocket_sort::pocket_list out;
        nodes = pocket_sort::IntersectPocketTrees(a, b, out, bv::progress::Create());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_IntersectPocketTrees)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MergePocketContours(benchmark::State& state)
{
    const std::vector<CPolyline> outlines = LevelOutlines(static_cast<int>(state.range(0)));
    std::size_t left = 0;
    for (auto _ : state) {
        std::vector<CPolyline> list = outlines;
        MergePocketContours(list, bv::progress::Create());
        left = list.size();
    }
    state.counters["outlines"] = static_cast<double>(left);
}
BENCHMARK(BM_MergePocketContours)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// 400 groups of five nested squares, outer first: siblings at the top, depth below.
void BM_BuildPathTree(benchmark::State& state)
{
    std::vector<CPolyline> outlines;
    for (int g = 0; g < 400; ++g) {
        const double x = (g % 20) * 12.0, y = (g / 20) * 12.0;
        for (int k = 0; k < 5; ++k) {
            const double d = k * 1.0;
            CPolyline p;
            p.AddPoint(x + d, y + d, 0).AddPoint(x + 10 - d, y + d, 0).AddPoint(x + 10 - d, y + 10 - d, 0);
            p.AddPoint(x + d, y + 10 - d, 0).AddPoint(x + d, y + d, 0);
            outlines.push_back(p);
        }
    }
    std::size_t roots = 0;
    for (auto _ : state) {
        pocket_sort::pocket_list forest;
        pocket_sort::BuildPathTree(forest, outlines);
        roots = forest.size();
    }
    state.counters["roots"] = static_cast<double>(roots);
}
BENCHMARK(BM_BuildPathTree)->Unit(benchmark::kMillisecond);

}  // namespace
