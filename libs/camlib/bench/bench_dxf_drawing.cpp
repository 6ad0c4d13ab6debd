// A large 2-D drawing read, joined into outlines and extruded, and the joining of
// loose line segments on its own. Peak memory is the process's high-water mark:
// run one case at a time (--benchmark_filter) to read it per case.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include <fmt/format.h>

#include "../../bv/bench/peak_memory.h"
#include "bv/ExtrudePolygons.h"
#include "bv/Primitives.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"

namespace {

void AddLine(std::string& text, double x1, double y1, double x2, double y2)
{
    text += fmt::format("0\nLINE\n8\nparts\n10\n{}\n20\n{}\n11\n{}\n21\n{}\n", x1, y1, x2, y2);
}

// Squares of four lines each (in shuffled order) and circles: `entities` in all.
std::string Drawing(int entities, unsigned seed)
{
    struct Segment {
        double x1, y1, x2, y2;
    };
    std::vector<Segment> lines;
    std::string circles;
    const int squares = entities / 8;
    for (int i = 0; i < squares; ++i) {
        const double x = (i % 200) * 3.0, y = (i / 200) * 3.0;
        lines.push_back({x, y, x + 2, y});
        lines.push_back({x + 2, y, x + 2, y + 2});
        lines.push_back({x + 2, y + 2, x, y + 2});
        lines.push_back({x, y + 2, x, y});
    }
    const int circleCount = entities - static_cast<int>(lines.size());
    for (int i = 0; i < circleCount; ++i)
        circles += fmt::format("0\nCIRCLE\n8\nholes\n10\n{}\n20\n{}\n30\n0\n40\n0.5\n", (i % 200) * 3.0 + 1,
                               -3.0 - (i / 200) * 3.0);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const Segment& s : lines)
        AddLine(text, s.x1, s.y1, s.x2, s.y2);
    return text + circles + "0\nENDSEC\n0\nEOF\n";
}

void BM_ReadJoinExtrude(benchmark::State& state)
{
    const std::string text = Drawing(static_cast<int>(state.range(0)), 1);
    std::size_t faces = 0, outlines = 0;
    for (auto _ : state) {
        DXFReader reader;
        reader.ReadDxfText(text);
        std::vector<CPolyline> closed, open;
        CollectDrawingOutlines(reader.GetLayers(), 0.0254, OutlineCopyDistance(true, 1.0), closed, open);
        faces = BuildExtrusionFaces(closed, 5.0f, 0.0f).size();
        outlines = closed.size();
    }
    state.counters["outlines"] = static_cast<double>(outlines);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ReadJoinExtrude)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JoinLooseLines(benchmark::State& state)
{
    DXFReader reader;
    reader.ReadDxfText(Drawing(static_cast<int>(state.range(0)) * 2, 2));  // half of them are lines
    std::vector<CPolyline> lines;
    for (const DxfLayer& layer : reader.GetLayers())
        if (layer.name == "parts")
            lines = layer.polylines;
    std::size_t closedCount = 0;
    for (auto _ : state) {
        std::vector<CPolyline> open = lines, closed;
        JoinOpenPolylines(open, closed, 0.001, OutlineCopyDistance(false, 1.0));
        closedCount = closed.size();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["closed"] = static_cast<double>(closedCount);
}
BENCHMARK(BM_JoinLooseLines)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Files of one size that cost the most a byte against an ordinary drawing:
// entities of empty lines (an entity every two bytes) and bare records
// ("0/LINE", one every four bytes); the reader weighs its memory entity by
// entity, which must cost no more than the entity. Arg: megabytes.
std::string DrawingOfSize(std::size_t bytes, int kind)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    if (kind == 0)
        return text + std::string(bytes - text.size(), '\n');
    if (kind == 1) {
        while (text.size() < bytes)
            text += "0\nLINE\n";
        return text;
    }
    for (int i = 0; text.size() < bytes; ++i)
        AddLine(text, i % 1000, i / 1000, i % 1000 + 0.5, i / 1000 + 0.5);
    return text + "0\nENDSEC\n0\nEOF\n";
}

void ReadDrawingOfSize(benchmark::State& state, int kind)
{
    const std::string text = DrawingOfSize(static_cast<std::size_t>(state.range(0)) << 20, kind);
    for (auto _ : state) {
        DXFReader reader;
        reader.ReadDxfText(text);
        benchmark::DoNotOptimize(reader.GetLayers().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
void BM_ReadEmptyLines(benchmark::State& state) { ReadDrawingOfSize(state, 0); }
void BM_ReadBareRecords(benchmark::State& state) { ReadDrawingOfSize(state, 1); }
void BM_ReadLinesDrawing(benchmark::State& state) { ReadDrawingOfSize(state, 2); }
BENCHMARK(BM_ReadEmptyLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadBareRecords)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadLinesDrawing)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
