// Reading and writing a job-sized JSON document: many operations of numbers and
// texts, plus one long base64-like string.

#include <benchmark/benchmark.h>

#include <string>

#include "bv/json.h"

namespace {

// The writing benchmark and BM_JsonParse both start from this document. Its text has a fixed part,
// the image string of 4 << 20 = 4,194,304 characters, and a part that grows with the operations,
// so ten times the operations gives less than ten times the bytes.
json_value MakeDocument(int operations)
{
    json_value doc;
    doc["version"] = json_value::Int(1);
    doc["magic"] = json_value::String("BVV1");
    doc["image"] = json_value::String(std::string(4 << 20, 'Q'));
    json_value& ops = doc["operations"];
    for (int i = 0; i < operations; ++i) {
        json_value op;
        op["description"] = json_value::String("Roughing " + std::to_string(i));
        op["stepover"] = json_value::String("0.2500 mm");
        op["enabled"] = json_value::Bool(true);
        op["feed"] = json_value::Double(1234.5 + i);
        // Thirty numbers per operation, so 1000 operations hold 30,000. In operation 0 they are
        // all zero.
        for (int k = 0; k < 30; ++k)
            op["points"].Append(0.001 * k * i);
        ops.Append(std::move(op));
    }
    return doc;
}

void BM_JsonWritePretty(benchmark::State& state)
{
    const json_value doc = MakeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new string each pass, so the cost of growing it to full size is part of the time.
        std::string out;
        doc.WritePretty(out);
        benchmark::DoNotOptimize(out);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(out.size()));
    }
}
BENCHMARK(BM_JsonWritePretty)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state)
{
    std::string text;
    MakeDocument(static_cast<int>(state.range(0))).WritePretty(text);
    for (auto _ : state) {
        // v is destroyed at the end of each pass, so freeing the parsed tree is timed along with
        // the parsing.
        json_value v;
        benchmark::DoNotOptimize(v.Parse(text));
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(text.size()));
    }
}
BENCHMARK(BM_JsonParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A saved job's bulk: numbers of six decimals, each read once.
void BM_JsonParseNumbers(benchmark::State& state)
{
    std::string text = "[";
    for (int i = 0; i < state.range(0); ++i) {
        // For i = 8 this is 0.008 - 500 + 0.000001 = -499.991999; the i % 7 term keeps the sixth
        // decimal in use.
        AppendJsonNumber(text, 0.001 * i - 500.0 + 1e-6 * (i % 7));
        text += ",\n";
    }
    // Each number above leaves a comma behind it, and JSON needs a value between a comma and the
    // bracket, hence the closing 0.
    text += "0]";
    for (auto _ : state) {
        json_value v;
        benchmark::DoNotOptimize(v.Parse(text));
        state.SetItemsProcessed(state.items_processed() + state.range(0));
    }
}
BENCHMARK(BM_JsonParseNumbers)->Arg(5'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
