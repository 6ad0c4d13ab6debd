// SVG drawings that ask far more of the reader and the extrusion than their
// size suggests: concentric circles (long outlines), closed cubics crossing one
// another (the tessellator's intersections) and many small circles. Peak memory
// is the process's high-water mark: run one case at a time (--benchmark_filter).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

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

}  // namespace
