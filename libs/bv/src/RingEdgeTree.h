#pragma once
// The edges of closed rings with their boxes in a tree, so that the edges that
// may meet one another, or a line from a point, are found among a few
// neighbours and not among all of them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "EdgeBoxTree.h"
#include "bv/Point.h"

namespace bv::extrusion_detail {

struct RingEdge {
    Point a, b;
    std::uint32_t ring = 0, index = 0, ringSize = 0;
};

// The edges of closed rings (those of three points or more) and the tree of
// their boxes, whose items are the edges' indices.
struct FiledRings {
    std::vector<RingEdge> edges;
    EdgeBoxTree tree;
};

// Calls visit(r) for each closed ring r (of three points or more) in turn,
// `poll` every so many points, until visit returns false; false then.
bool VisitClosedRings(const std::vector<std::vector<Point>>& rings, const std::function<void()>& poll,
                      const std::function<bool(std::size_t)>& visit);

// Nothing where a point is no number, or fewer than two edges: nothing to
// file them in. `poll` runs every so many points and between pieces of the
// tree's sorting.
std::optional<FiledRings> FileRings(const std::vector<std::vector<Point>>& rings, const std::function<void()>& poll);

}  // namespace bv::extrusion_detail
