// Throughput of the cutter-contact kernel: one routine against many random
// primitives of its kind, for each cutter kind. The axis sits near every
// primitive so that the routines run their full path rather than leaving
// early.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "camlib/cl_cutter.h"
#include "camlib/cl_object.h"

namespace {

// Each benchmark hands Run a list of primitives and a lambda with the kernel call to time; Run
// builds the cutter and makes that call once per primitive in every iteration. The primitives come
// from one scene, built on first use and only read afterwards. The benchmark's argument, 0 to 4,
// picks both the cutter and its label, so the switch, the names and the registered ranges must
// change together.
bv::cl_cutter CutterOfKind(int kind)
{
    switch (kind) {
    case 0:
        return bv::cl_cutter(1.5, 1.5, 0, 6, 1.5, 0); // flat
    case 1:
        return bv::cl_cutter(1.5, 1.5, 1.5, 6, 1.5, 0); // ball
    case 2:
        return bv::cl_cutter(1.5, 1.5, 0.5, 6, 1.5, 0); // bull-nose
    case 3:
        return bv::MakeCutterFromValues(0.5, 0, 6, 15, 3, 0); // tapered flat
    default:
        return bv::MakeCutterFromValues(1, 1, 6, 10, 3, 0); // tapered ball
    }
}

const char* KindName(int kind)
{
    // The kind indexes this list directly, so it must be 0 to 4, in the order of the cases above.
    static const char* names[] = {"flat", "ball", "bull", "tapered_flat", "tapered_ball"};
    return names[kind];
}

struct Scene {
    std::vector<bv::cl_triangle> triangles;
    std::vector<bv::cl_line> lines;
    std::vector<bv::cl_obj_point> points;

    Scene()
    {
        // The fixed seed repeats the same scene on every run, so timings can be compared.
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> c(-2.0, 2.0);
        const Point up(0, 0, 1);
        for (int i = 0; i < 4096; ++i) {
            const Point a(c(rng), c(rng), c(rng)), b(c(rng), c(rng), c(rng)), d(c(rng), c(rng), c(rng));
            triangles.emplace_back(a, b, d);
            lines.emplace_back(a, b, up, 1e-6);
            points.emplace_back(a, up);
        }
    }
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

template <class Prim, class Drop>
void Run(benchmark::State& state, const std::vector<Prim>& prims, Drop drop)
{
    const bv::cl_cutter cutter = CutterOfKind(static_cast<int>(state.range(0)));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        for (const Prim& p : prims) {
            // Every drop starts afresh far below the scene, whose heights lie between -2 and 2, so
            // none begins at the height the previous one left.
            Point at(0.1, -0.2, -1000);
            Pointf n;
            drop(cutter, at, p, &n);
            benchmark::DoNotOptimize(at.z);
        }
    }
    // Counts primitives, not passes: 4096 an iteration for one kind, 12288 for the mixed list, so
    // the rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prims.size()));
}

void BM_DropOnTriangle(benchmark::State& state)
{
    Run(state, TheScene().triangles, [](const bv::cl_cutter& c, Point& at, const bv::cl_triangle& t, Pointf* n) {
        return c.DropOnTriangle(at, t, n);
    });
}

void BM_DropOnSegment(benchmark::State& state)
{
    Run(state, TheScene().lines, [](const bv::cl_cutter& c, Point& at, const bv::cl_line& s, Pointf* n) {
        return c.DropOnSegment(at, s, n);
    });
}

void BM_DropOnPoint(benchmark::State& state)
{
    Run(state, TheScene().points, [](const bv::cl_cutter& c, Point& at, const bv::cl_obj_point& p, Pointf*) {
        return c.DropOnPoint(at, Point(p.GetPoint()));
    });
}

void BM_DropOnObjectMixed(benchmark::State& state)
{
    const Scene& scene = TheScene();
    std::vector<const bv::cl_object*> all;
    // Interleaved, so that the kind of primitive changes at every call.
    for (size_t i = 0; i < scene.triangles.size(); ++i) {
        all.push_back(&scene.triangles[i]);
        all.push_back(&scene.lines[i]);
        all.push_back(&scene.points[i]);
    }
    Run(state, all, [](const bv::cl_cutter& c, Point& at, const bv::cl_object* o, Pointf* n) {
        return c.DropOnObject(at, *o, n);
    });
}

} // namespace

BENCHMARK(BM_DropOnTriangle)->DenseRange(0, 4);
BENCHMARK(BM_DropOnSegment)->DenseRange(0, 4);
BENCHMARK(BM_DropOnPoint)->DenseRange(0, 4);
BENCHMARK(BM_DropOnObjectMixed)->DenseRange(0, 4);
