#pragma once
// Where one outline's point lies on another's edge at the part's grid: the
// point is put into that edge, so that the two outlines share it. A side of a
// hole drawn along the plate's side (turned, or read from a file's decimals)
// then runs between the same two points as the stretch of the plate's side
// it lies on, and the two cancel once taken to the grid, where, rounded
// apart, they would cross at some place rounding chose and leave slivers
// and spurs no wider than the rounding on either side of it.
#include <cstdint>
#include <vector>

#include "bv/Point.h"

namespace bv::extrusion_detail {

// Half a unit of the grid (0.001 mm) on which touching outlines are resolved:
// a point nearer an edge than this lies on it there.
constexpr double kTouchReach = 0.0005;

struct RingTouch {
    std::uint32_t ring = 0, index = 0;  // the edge from point `index` of the ring
    Point at;
};

// Whether `p` lies on the edge from a to b within the reach, away from its
// ends: farther than the reach from both, so that a point at a corner is no
// touch of the edges that meet there. A point exactly on a level or upright
// edge needs no putting in.
bool TouchesEdge(const Point& a, const Point& b, const Point& p);

// Puts each touching point into its edge, in order along the edge; a point
// met twice on one edge is put in once.
void PutTouchesOnRings(std::vector<std::vector<Point>>& rings, std::vector<RingTouch> touches);

}  // namespace bv::extrusion_detail
