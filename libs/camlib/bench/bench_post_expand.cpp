// Template expansion at the rate of a large job: one million moves through a
// definition of the usual kind (modal coordinates, line numbers, first-move
// templates, arcs), reported per move.

#include <benchmark/benchmark.h>

#include <cmath>

#include "camlib/Post.h"

namespace {

// Builds the G-code text of a synthetic job in memory and adds up its length. Each iteration loads
// this definition into a new Post, sets the feed rate, then asks for the start text, the moves and
// the end text in that order. Only the lengths of the returned strings are used.
constexpr const char* kDefinition =
    "DESCRIPTION = \"Bench mm\"\nUNITS = mm\n"
    "FORMAT = [X|#| X|1.3]\nFORMAT = [Y|#| Y|1.3]\nFORMAT = [Z|#| Z|1.3]\nFORMAT = [F|#| F|1.0]\n"
    "FORMAT = [I|@| I|1.3]\nFORMAT = [J|@| J|1.3]\nLINE_NUM_INCREMENT = 1\n"
    "START = [N] G21 G90 G17\nRAPID_RATE_MOVE = [N] G0[X][Y][Z]\nFIRST_FEED_RATE_MOVE = [N] G1[X][Y][Z][F]\n"
    "FEED_RATE_MOVE = [N] G1[X][Y][Z]\nCW_ARC_MOVE = [N] G2[X][Y][I][J]\nCCW_ARC_MOVE = [N] G3[X][Y][I][J]\n"
    "COMMENT_START = (\nCOMMENT_END = )\nEND = M30\n";

void BM_PostExpandMoves(benchmark::State& state)
{
    const int moves = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        Post post;
        post.LoadFromText(kDefinition);
        post.SetFeedRate(1200);
        bytes += post.Start().size();
        for (int i = 0; i < moves; ++i) {
            const double t = i * 0.001;
            switch (i % 8) {
            case 0: bytes += post.Rapid(std::cos(t) * 50, std::sin(t) * 50, 5).size(); break;
            case 1: bytes += post.Plunge(-1).size(); break;
            case 6: bytes += post.ArcCCW(std::cos(t) * 40, std::sin(t) * 40, -3, 2).size(); break;
            // Takes the remainders 2, 3, 4, 5 and 7, so five moves in eight are feeds. i % 5
            // shifts X by whole units, where the step of t alone changes it by at most 0.04.
            default: bytes += post.Feed(std::cos(t) * 40 + i % 5, std::sin(t) * 40, -1).size(); break;
            }
        }
        bytes += post.End().size();
    }
    benchmark::DoNotOptimize(bytes);
    // Loading, start and end are timed too but not counted as items.
    state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BM_PostExpandMoves)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
