// Loading a large mesh: welding the free triangles of a reader into a polygon
// object (edge finding included up to the edge triangle limit), the indexed
// form of the machining target, and the edge finder and edge list on their own.
// Times should grow about linearly from 1 M to 10 M triangles, and as much
// for meshes whose facets meet only at corners, or whose corners are far out
// of range, tiny or no number.

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bv/FindPolygonEdges.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"

namespace {

int Side(int64_t triangles) { return static_cast<int>(std::lround(std::sqrt(triangles / 2.0))); }

double Height(int x, int y) { return 3.0 * std::sin(x / 7.0) * std::cos(y / 5.0) + (((x / 40) + (y / 40)) % 2) * 2.0; }

// A wavy terrain with terraces: smooth regions, sharp steps and a boundary.
void Terrain(int n, std::vector<Point>& vertices, std::vector<IndexedFace>& faces)
{
    vertices.clear();
    faces.clear();
    vertices.reserve(std::size_t(n + 1) * (n + 1));
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            vertices.emplace_back(0.5 * x, 0.5 * y, Height(x, y));
    faces.reserve(2 * std::size_t(n) * n);
    const auto at = [n](int x, int y) { return y * (n + 1) + x; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            faces.emplace_back(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            faces.emplace_back(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

std::vector<CFace2> FreeTriangles(int64_t count)
{
    std::vector<Point> vertices;
    std::vector<IndexedFace> faces;
    Terrain(Side(count), vertices, faces);
    std::vector<CFace2> triangles;
    triangles.reserve(faces.size());
    for (const IndexedFace& f : faces)
        triangles.push_back(f.GetFace(vertices));
    return triangles;
}

// Welds the triangles, edges found as for any mesh under the edge limit.
void WeldAll(benchmark::State& state, const std::vector<CFace2>& triangles)
{
    const int limit = GetEdgeTriangleLimit();
    SetEdgeTriangleLimit(static_cast<int>(triangles.size()) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CFace2> copy = triangles;
        state.ResumeTiming();
        auto object = WeldTriangles(0, std::move(copy));
        benchmark::DoNotOptimize(object->GetEdges()->size());
    }
    SetEdgeTriangleLimit(limit);
    state.SetItemsProcessed(state.iterations() * int64_t(triangles.size()));
}

void BM_WeldTriangles(benchmark::State& state)
{
    // Above the limit only the weld runs; WeldAll raises it so both sizes find edges.
    WeldAll(state, FreeTriangles(state.range(0)));
}
BENCHMARK(BM_WeldTriangles)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every other facet of the terrain left out: facets that meet only at their
// corners, every edge on the boundary and every inner corner where six meet.
void BM_WeldCornerTouching(benchmark::State& state)
{
    std::vector<CFace2> triangles = FreeTriangles(2 * state.range(0));
    std::size_t kept = 0;
    for (std::size_t k = 0; k < triangles.size(); k += 2)
        triangles[kept++] = triangles[k];
    triangles.resize(kept);
    WeldAll(state, triangles);
}
BENCHMARK(BM_WeldCornerTouching)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The terrain with every other corner at one odd value: 3.4e38 (range 0), a
// denormal (1), or no number (2).
void BM_WeldOddCorners(benchmark::State& state)
{
    const float odd[] = {3.4e38f, 1e-45f, std::numeric_limits<float>::quiet_NaN()};
    const float value = odd[state.range(1)];
    std::vector<CFace2> triangles = FreeTriangles(state.range(0));
    for (std::size_t c = 1; c < 3 * triangles.size(); c += 2)
        triangles[c / 3].v[c % 3] = Pointf(value, value, value);
    WeldAll(state, triangles);
}
BENCHMARK(BM_WeldOddCorners)
    ->ArgsProduct({{500'000, 1'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_FindPolygonEdges(benchmark::State& state)
{
    std::vector<Point> vertices;
    std::vector<IndexedFace> faces;
    Terrain(Side(state.range(0)), vertices, faces);
    for (auto _ : state) {
        std::vector<CPolylinef> loops, chains;
        FindPolygonEdges(vertices, faces, loops, chains, 20.0);
        benchmark::DoNotOptimize(chains.size() + loops.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(faces.size()));
}
BENCHMARK(BM_FindPolygonEdges)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BuildIndexedPolygonObject(benchmark::State& state)
{
    const std::vector<CFace2> triangles = FreeTriangles(state.range(0));
    for (auto _ : state) {
        auto object = BuildIndexedPolygonObject(triangles, false);
        benchmark::DoNotOptimize(object->GetVertexCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(triangles.size()));
}
BENCHMARK(BM_BuildIndexedPolygonObject)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IndexedGetEdges(benchmark::State& state)
{
    auto object = BuildIndexedPolygonObject(FreeTriangles(state.range(0)), false);
    for (auto _ : state) {
        IndexedEdgeList edges;
        object->GetEdges(edges);
        benchmark::DoNotOptimize(edges.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(object->GetTriangleCount()));
}
BENCHMARK(BM_IndexedGetEdges)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
