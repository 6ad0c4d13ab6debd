#pragma once
// A roughing toolpath read back through the recording sink: levels from their
// comments, each pass with its approach, entry and cut. A call sequence that
// is not rapid, approach feed, entry, cut, retract fails the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bv/Point.h"
#include "camlib/Moves.h"
#include "recording_output.h"

namespace roughtest {

struct Pass {
    Point rapid;
    Point approach;
    bool plunge = false;        // a vertical entry
    double plungeZ = 0.0;
    std::vector<Point> entry;   // the ramp or helix, fed at the plunge rate
    std::vector<std::string> rates;  // the feed rates set around the entry
    std::vector<Point> points;  // the cut
};

struct Level {
    std::string comment;
    std::vector<Pass> passes;
};

inline bool ReadPoint(const std::string& call, const char* kind, Point& p)
{
    return std::sscanf(call.c_str(), (std::string(kind) + " %lf %lf %lf").c_str(), &p.x, &p.y, &p.z) == 3;
}

inline std::vector<Level> ReadLevels(const MoveList& moves)
{
    RecordingOutput out(false);
    for (const auto& m : moves)
        m->Output(out);
    const std::vector<std::string>& c = out.calls;
    std::vector<Level> levels;
    std::size_t i = 0;
    auto starts = [&](const char* prefix) { return i < c.size() && c[i].rfind(prefix, 0) == 0; };
    while (i < c.size()) {
        if (starts("Comment ")) {
            levels.push_back({c[i].substr(8), {}});
            ++i;
            continue;
        }
        if (levels.empty()) {
            ADD_FAILURE() << "a move before the first level comment: " << c[i];
            return levels;
        }
        Pass pass;
        if (!(starts("RapidXY") && ReadPoint(c[i], "RapidXY", pass.rapid))) {
            ADD_FAILURE() << "a pass that does not start with an XY rapid: " << c[i];
            return levels;
        }
        ++i;
        if (!(starts("Linear") && ReadPoint(c[i], "Linear", pass.approach))) {
            ADD_FAILURE() << "a pass without its approach feed: " << (i < c.size() ? c[i] : "end");
            return levels;
        }
        ++i;
        if (starts("Plunge")) {
            pass.plunge = true;
            std::sscanf(c[i].c_str(), "Plunge %lf", &pass.plungeZ);
            ++i;
        } else if (starts("SetFeedrate")) {
            pass.rates.push_back(c[i++]);
            Point p;
            while (starts("Linear") && ReadPoint(c[i], "Linear", p)) {
                pass.entry.push_back(p);
                ++i;
            }
            if (!starts("SetFeedrate")) {
                ADD_FAILURE() << "an entry that does not restore the feed rate";
                return levels;
            }
            pass.rates.push_back(c[i++]);
        } else {
            ADD_FAILURE() << "a pass without an entry: " << (i < c.size() ? c[i] : "end");
            return levels;
        }
        Point p;
        while (starts("Linear") && ReadPoint(c[i], "Linear", p)) {
            pass.points.push_back(p);
            ++i;
        }
        if (!starts("Retract")) {
            ADD_FAILURE() << "a pass that does not end with a retract: " << (i < c.size() ? c[i] : "end");
            return levels;
        }
        ++i;
        levels.back().passes.push_back(pass);
    }
    return levels;
}

// The level height written in a comment "Roughing Level Depth: z".
inline double LevelZ(const Level& level)
{
    double z = 0.0;
    EXPECT_EQ(std::sscanf(level.comment.c_str(), "Roughing Level Depth: %lf", &z), 1) << level.comment;
    return z;
}

}  // namespace roughtest
