// The ASCII STL pattern table over generated STL text of 10 and 50 MB: every
// token is matched at its own position (tried with each pattern, the longest
// match taken), so the time must grow in proportion to the size. Compare the
// bytes per second of the two sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

#include <fmt/format.h>

#include "bv/ReaderPatterns.h"

namespace {

std::string MakeAsciiStl(std::size_t bytes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::string text = "solid generated_part\n";
    while (text.size() < bytes) {
        text += fmt::format("  facet normal {:e} {:e} {:e}\n    outer loop\n", coordinate(random) / 100,
                            coordinate(random) / 100, coordinate(random) / 100);
        for (int v = 0; v < 3; ++v)
            text += fmt::format("      vertex {:.6f} {:.6f} {:.6f}\n", coordinate(random), coordinate(random),
                                coordinate(random));
        text += "    endloop\n  endfacet\n";
    }
    text += "endsolid generated_part\n";
    return text;
}

std::size_t Tokenize(const std::string& text)
{
    const auto& patterns = bv::AsciiStlPatterns();
    const char* pos = text.data();
    const char* const end = pos + text.size();
    std::size_t tokens = 0;
    while (pos < end) {
        if (std::isspace(static_cast<unsigned char>(*pos))) {
            ++pos;
            continue;
        }
        std::size_t longest = 0;
        for (const auto& pattern : patterns)
            longest = std::max(longest, bv::MatchAsciiStlPattern(pattern, pos, end));
        pos += longest > 0 ? longest : 1;
        ++tokens;
    }
    return tokens;
}

void BM_AsciiStlPatternTable(benchmark::State& state)
{
    const std::string text = MakeAsciiStl(static_cast<std::size_t>(state.range(0)) << 20);
    bv::CompileReaderPatterns();
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenize(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_AsciiStlPatternTable)->Arg(10)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);
