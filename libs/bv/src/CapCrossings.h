#pragma once
// Where the edges of a piece of an extrusion's caps cross one another, found
// and resolved on the grid of integer units the caps' snapping uses, so that
// the tessellator is given simple rings that only meet at their points and
// never has to find a crossing itself: its sweep, which cannot be
// interrupted, then costs what the piece holds, crossings included.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "CapPieces.h"

namespace bv::extrusion_detail {

// The pairs of edges passing through one another (each crossing inside
// both), counted until there are more than `enough`; where they cross goes
// to `where` when given. `poll` runs every so many pairs looked at.
std::size_t CountCrossings(const std::vector<CapEdge>& edges, std::size_t enough, const std::function<void()>& poll,
                           std::vector<std::pair<double, double>>* where = nullptr);

// The boundary of the region the odd rule fills with the piece's edges, as
// edges of simple rings on the grid, crossings made points of both edges
// (Clipper's integer union under the odd rule: its cost grows with the
// edges and their crossings). Edges along a cut the piece has edges on keep
// the cut's index.
std::vector<CapEdge> ResolveCrossings(const std::vector<CapEdge>& piece, const std::vector<CapCut>& cuts);

}  // namespace bv::extrusion_detail
