#pragma once
// Where the edges of a piece of an extrusion's caps cross one another, found
// and resolved on the grid of integer units the caps' snapping uses, so that
// the tessellator is given simple rings that only meet at their points and
// never has to find a crossing itself: its sweep, which cannot be
// interrupted, then costs what the piece holds, crossings included.
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "CapPieces.h"

namespace bv::extrusion_detail {

// The pairs of edges passing through one another (each crossing inside
// both), counted until there are more than `enough`; where they cross goes
// to `where` when given. `poll` runs every so many pairs looked at.
std::size_t CountCrossings(const std::vector<CapEdge>& edges, std::size_t enough, const std::function<void()>& poll,
                           std::vector<std::pair<double, double>>* where = nullptr);

// The edges, whose points lie on the grid, split wherever they pass through
// a cell of the grid that holds a point of an edge or a crossing of two (the
// crossing taken to the grid point nearest it), and bent through that
// point: no two edges then cross, they meet only at points both have, and
// every crossing is a point on the grid that cuts keep clear of like any
// other. Bending edges through the cells about them (not only through their
// own crossings) is what keeps the rounding from making crossings of its
// own. The odd rule fills the same region with them, moved by half a unit at
// most. Where that leaves two points in one cell of the mesh's weld
// (crossings a unit or two apart, the middles of dense stars and fans), the
// grid is the weld's own cells instead, 2.5 units wide, and points move by
// half a cell's diagonal at most. Nullopt where the points are not on the
// grid or too far out for its sums, or where crossings gather more than a
// few hundred to a cell of a unit (closer than the grid can part them);
// `poll` runs every so many pairs and cells looked at.
std::optional<std::vector<CapEdge>> NodedOnGrid(const std::vector<CapEdge>& edges, const std::function<void()>& poll);

// Where two of the pieces' points, the points cuts made on the edges among
// them, would fall in one cell of the mesh's weld (which would fold them
// into one vertex and drop the faces between), as doubles or as the mesh's
// floats, every piece's edges and every
// stretch of a cut are noded together on the weld's own cells (as
// NodedOnGrid does), each cut taken to the middle of the row or column of
// cells it lies in: no two points then share a cell, and the stretches two
// pieces share, bent alike, meet at the same points. Edges of a piece bent
// onto one another cancel; those bent onto one of its cuts become its
// stretches. Returns whether the pieces were noded (not where the points
// lie too far out for the grid's sums, or crossings crowd a cell by the
// hundred). `poll` runs between rounds and pieces.
bool SnapPiecesToWeldCells(CapPieces& cut, const std::function<void()>& poll);

// The boundary of the region the odd rule fills with the piece's edges, as
// edges of simple rings on the grid, crossings made points of both edges
// (Clipper's integer union under the odd rule: its cost grows with the
// edges and their crossings). Edges along a cut the piece has edges on keep
// the cut's index.
std::vector<CapEdge> ResolveCrossings(const std::vector<CapEdge>& piece, const std::vector<CapCut>& cuts);

}  // namespace bv::extrusion_detail
