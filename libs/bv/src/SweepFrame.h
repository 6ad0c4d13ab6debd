#pragma once
// The frame a piece of the caps is given to the tessellator in. Its sweep
// takes the points in the order of their first coordinate and keeps the
// edges its line crosses in a list, which it searches from one end for every
// point where no edge arrives: its time grows with the points times the
// edges crossed at each. Spikes or teeth leaning far across their piece are
// crossed by the thousand in the drawing's own frame, and hardly at all by a
// line that runs along them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "CapPieces.h"

namespace bv::extrusion_detail {

// The most one call of the tessellator may cost its sweep (SweepCost, in
// its cheapest frame): some 0.15 s here, well under a second on a slow
// machine, for a Cancel looked at between the calls; no less than a piece of
// 2,048 edges could cost, each point meeting every edge. Pieces of the
// largest drawings cost far less once turned: leaning12000's one piece of
// 15,800 edges costs 71,000 turned, 125 million (4.4 s) as drawn.
constexpr std::uint64_t kMostSweepCost = 4'200'000;

struct SweepFrame {
    // The unit direction the sweep line runs along: (0, 1), the drawing's
    // own frame, where the tessellator is given the points as they are.
    double dx = 0, dy = 1;

    bool Turned() const { return dx != 0 || dy != 1; }
    // A point's coordinate across the sweep line: the order of the sweep.
    double Across(double x, double y) const { return dy * x - dx * y; }
};

// The direction most of the piece's length runs along: the mean of its edges'
// doubled angles (an edge and its reverse are one direction), each weighed by
// its length. The drawing's own frame where the edges have none.
SweepFrame DominantFrame(const std::vector<CapEdge>& piece);
// The same of `count` edges, `direction(i)` the i-th edge's end less its start.
SweepFrame DominantFrameOf(std::size_t count, const std::function<std::pair<double, double>(std::size_t)>& direction);

// What the sweep costs in `frame`: a step for each point, and at each point
// a step for every edge its line meets there, at an end or between.
std::uint64_t SweepCost(const std::vector<CapEdge>& piece, const SweepFrame& frame);

// No less than SweepCost, in one pass without sorting: the points of each of
// as many slices across the frame as edges, times the edges reaching it.
std::uint64_t SweepCostAtMost(const std::vector<CapEdge>& piece, const SweepFrame& frame);

struct ChosenSweep {
    SweepFrame frame;
    // What the sweep costs at most: counted, roughly where that is far
    // within the bound, or, for a small piece, its edges times one more.
    std::uint64_t cost = 0;
};

// The frame a piece is tessellated in and what its sweep costs there. The
// points are rounded when the frame is turned, so the drawing's own frame is
// kept unless its sweep costs a good share of `bound` and the turned one far
// less.
ChosenSweep ChooseSweep(const std::vector<CapEdge>& piece, std::uint64_t bound);

}  // namespace bv::extrusion_detail
