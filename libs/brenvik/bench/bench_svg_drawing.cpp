// SVG drawings that ask far more of the reader and the extrusion than their
// size suggests: concentric circles (long outlines), closed cubics crossing one
// another (the tessellator's intersections), many small circles, a panel of
// holes with a stray square far away and closely nested squares. Peak memory
// is the process's high-water mark: run one case at a time (--benchmark_filter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "../../bv/bench/peak_memory.h"
#include "brenvik/SvgImport.h"
#include "bv/ExtrudePolygons.h"
#include "bv/Primitives.h"

namespace {

const char* const kHeader = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10000\" height=\"10000\">\n";

std::string ConcentricCircles(int count)
{
    std::string text = kHeader;
    for (int i = 0; i < count; ++i)
        text += fmt::format("<circle cx=\"5000\" cy=\"5000\" r=\"{}\"/>\n", i + 1);
    return text + "</svg>\n";
}

std::string CrossingCubics(int count)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> at(0, 999);
    std::string text = kHeader;
    for (int i = 0; i < count; ++i)
        text += fmt::format("<path d=\"M{} {}C{} {} {} {} {} {}Z\"/>\n", at(random), at(random), at(random),
                            at(random), at(random), at(random), at(random), at(random));
    return text + "</svg>\n";
}

std::string SmallCircles(int count)
{
    std::string text = kHeader;
    for (int i = 0; i < count; ++i)
        text += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"3\"/>\n", (i % 141) * 7, (i / 141) * 7);
    return text + "</svg>\n";
}

template <std::string (*Make)(int)>
void BM_SvgReadAndExtrude(benchmark::State& state)
{
    const std::string text = Make(static_cast<int>(state.range(0)));
    std::size_t points = 0, faces = 0;
    for (auto _ : state) {
        std::vector<CPolyline> closed, open;
        ReadSvgText(text, closed, open);
        points = 0;
        for (const CPolyline& outline : closed)
            points += static_cast<std::size_t>(outline.Size());
        for (CPolyline& outline : closed)
            outline.Scale(25.4);
        faces = BuildExtrusionFaces(closed, 5.0f, 0.0f).size();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["points"] = static_cast<double>(points);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SvgReadAndExtrude<ConcentricCircles>)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SvgReadAndExtrude<CrossingCubics>)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SvgReadAndExtrude<SmallCircles>)->Arg(13000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Outlines in millimetres, extruded as they are (no reading: the reader takes
// outlines this close together for near copies).

CPolyline Ring(const std::vector<std::pair<double, double>>& points)
{
    CPolyline ring;
    for (const auto& [x, y] : points)
        ring.Add(Point(x, y, 0));
    ring.Add(ring.First());
    return ring;
}

CPolyline Square(double x, double y, double side)
{
    return Ring({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// Holes of 0.8 at a pitch of 1.04 in a plate, in rows of 95, and a square of
// 1 about 100 m away: a stray entity that must change nothing.
std::vector<CPolyline> PanelWithStray(int count)
{
    const int columns = 95, rows = (count + columns - 1) / columns;
    std::vector<CPolyline> outlines{Square(0, 0, std::max(columns, rows) * 1.04 + 1)};
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<double, double>> circle;
        for (int k = 0; k < 32; ++k)
            circle.emplace_back(1.0 + 1.04 * (i % columns) + 0.4 * std::cos(k * 0.19634954084936207),
                                1.0 + 1.04 * (i / columns) + 0.4 * std::sin(k * 0.19634954084936207));
        outlines.push_back(Ring(circle));
    }
    outlines.push_back(Square(1e5, 1e5, 1));
    return outlines;
}

// Concentric squares 0.1 apart: nested far closer than their sides are long.
std::vector<CPolyline> NestedSquares(int count)
{
    std::vector<CPolyline> outlines;
    for (int k = 1; k <= count; ++k)
        outlines.push_back(Square(-0.1 * k, -0.1 * k, 0.2 * k));
    return outlines;
}

template <std::vector<CPolyline> (*Make)(int)>
void BM_Extrude(benchmark::State& state)
{
    const std::vector<CPolyline> outlines = Make(static_cast<int>(state.range(0)));
    std::size_t points = 0, faces = 0;
    for (const CPolyline& outline : outlines)
        points += static_cast<std::size_t>(outline.Size());
    for (auto _ : state)
        faces = BuildExtrusionFaces(outlines, 5.0f, 0.0f).size();
    state.counters["points"] = static_cast<double>(points);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Extrude<PanelWithStray>)->Arg(4500)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Extrude<NestedSquares>)->Arg(12000)->Arg(24000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
