// Point counts and times of the margin offset of part outlines. The arc tolerance of
// the round joins can be read as a sixth of the run tolerance in integer units (the
// literal reading) or in millimetres (what the offsetter uses); the counters show
// what each gives before simplification, on a plain square and on a stair-stepped
// outline like a traced raster, at the finest run tolerance.
//
// Measured when the offsetter was written (run tolerance 0.0025 mm): the literal
// reading put about 1950, 5300 and 11000 points on the four corner arcs of a square
// grown by 1, 5 and 20 mm (thousands per turn), the millimetre reading 112, 248 and
// 492; on a 4000-point staircase the raw offset took 0.5 s, 1.2 s and 3.6 s against
// 0.02 s, 0.19 s and 1.5 s. The outline moves by less than the run tolerance either way.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bv/Polyline2d.h"
#include "bv/clipper_poly2.h"
#include "bv/progress.h"
#include "camlib/OutlineOffsetter.h"

namespace {

constexpr double kRunTolerance = 0.0025;  // mm, the finest a run allows

CPolyline2d Square(double side)
{
    CPolyline2d p;
    p.AddPoint(0, 0).AddPoint(side, 0).AddPoint(side, side).AddPoint(0, side).AddPoint(0, 0);
    return p;
}

// A disc of the radius traced on a raster of the cell size: every cell edge of the
// staircase is a corner, half of them convex.
CPolyline2d Staircase(double radius, double cell)
{
    CPolyline2d p;
    const int n = static_cast<int>(radius / cell);
    auto height = [&](int i) { return std::floor(std::sqrt(std::max(0.0, radius * radius - i * cell * i * cell)) / cell) * cell; };
    for (int i = -n; i < n; ++i) {
        const double y = -height(i >= 0 ? i + 1 : -i);
        p.AddPoint(i * cell, y).AddPoint((i + 1) * cell, y);
    }
    for (int i = n; i > -n; --i) {
        const double y = height(i > 0 ? i : -i + 1);
        p.AddPoint(i * cell, y).AddPoint((i - 1) * cell, y);
    }
    p.AddPoint(p.points.front().x, p.points.front().y);
    return p;
}

std::size_t RawOffsetPoints(const CPolyline2d& outline, double margin, double arcToleranceUnits)
{
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.ArcTolerance = arcToleranceUnits;
    offset.AddPath(clipper_poly2::PolylineToPath(outline), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, margin * 1000);
    std::size_t points = 0;
    for (const auto& path : result)
        points += path.size();
    return points;
}

const CPolyline2d& Shape(int which)
{
    static const CPolyline2d square = Square(100);
    static const CPolyline2d stairs = Staircase(50, 0.1);
    return which == 0 ? square : stairs;
}

// args: shape (0 square, 1 staircase), margin in mm, 0 literal units or 1 millimetres.
void BM_RawRoundJoins(benchmark::State& state)
{
    const CPolyline2d& outline = Shape(static_cast<int>(state.range(0)));
    const double margin = static_cast<double>(state.range(1));
    const double arc = state.range(2) == 0 ? kRunTolerance / 6.0 : OutlineOffsetter::ArcToleranceUnits(kRunTolerance);
    std::size_t points = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(points = RawOffsetPoints(outline, margin, arc));
    state.counters["points"] = static_cast<double>(points);
    state.counters["input"] = static_cast<double>(outline.Size());
}
BENCHMARK(BM_RawRoundJoins)
    ->ArgsProduct({{0, 1}, {1, 5, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_OutlineOffsetter(benchmark::State& state)
{
    const CPolyline2d& outline = Shape(static_cast<int>(state.range(0)));
    const double margin = static_cast<double>(state.range(1));
    std::size_t points = 0;
    for (auto _ : state) {
        OutlineOffsetter offsetter(kRunTolerance);
        offsetter.AddOutline(outline);
        offsetter.Offset(margin, bv::progress::Create());
        points = 0;
        for (const CPolyline& loop : offsetter.GetLoops())
            points += loop.points.size();
    }
    state.counters["loop_points"] = static_cast<double>(points);
}
BENCHMARK(BM_OutlineOffsetter)->ArgsProduct({{0, 1}, {1, 5, 20}})->Unit(benchmark::kMillisecond);

}  // namespace
