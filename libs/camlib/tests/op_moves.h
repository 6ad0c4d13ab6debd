#pragma once
// The passes of a generated flat toolpath, read back through an output.

#include <vector>

#include "bv/Point.h"
#include "camlib/Moves.h"
#include "recording_output.h"

// One pass: XY rapid, plunge, the fed points, retract.
struct RecordedPass {
    double plunge = 0.0;
    std::vector<Point> points;
};

// The moves replayed into an output, cut into passes; a call sequence that is
// not rapid, plunge, feed, retract fails the test.
inline std::vector<RecordedPass> PassesOf(const MoveList& moves)
{
    RecordingOutput out;
    std::vector<RecordedPass> passes;
    std::size_t linear = 0;
    for (std::size_t i = 0; i < moves.size(); i += 4) {
        const std::size_t before = out.calls.size();
        if (i + 3 >= moves.size()) {
            ADD_FAILURE() << "a pass of fewer than four moves";
            break;
        }
        moves[i]->Output(out);
        moves[i + 1]->Output(out);
        RecordedPass pass;
        EXPECT_EQ(out.calls[before].rfind("RapidXY", 0), 0u) << out.calls[before];
        EXPECT_EQ(std::sscanf(out.calls[before + 1].c_str(), "Plunge %lf", &pass.plunge), 1);
        moves[i + 2]->Output(out);
        pass.points.assign(out.linearPoints.begin() + linear, out.linearPoints.end());
        linear = out.linearPoints.size();
        moves[i + 3]->Output(out);
        EXPECT_EQ(out.calls.back(), "Retract");
        passes.push_back(pass);
    }
    return passes;
}
