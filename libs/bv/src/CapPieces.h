#pragma once
// The edges of an extrusion's caps cut into pieces of bounded size, so that
// no call of the tessellator, which cannot be interrupted and whose time grows
// with the square of the edges its sweep line crosses, is given more than a
// piece. The caps are filled under the odd rule, so a cap is known by its
// edges alone, whatever rings they came in: edges lying along one another
// cancel in pairs where they overlap, and a piece is the edges on one side of
// a cut with the stretches of the cut line that lie inside the region, which
// both sides share.
#include <cstddef>
#include <cstdint>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "bv/Point.h"

namespace bv::extrusion_detail {

struct CapEdge {
    double ax = 0, ay = 0, bx = 0, by = 0;
    // The cut this edge lies on (an index into CapPieces::cuts), or none.
    std::int32_t cut = -1;
};

struct CapCut {
    int axis = 0;  // 0: the line x = at, 1: the line y = at
    double at = 0;
};

struct CapPieces {
    std::vector<std::vector<CapEdge>> pieces;
    std::vector<CapCut> cuts;
    // The most edges given to one piece.
    std::size_t most = 0;
    // The edges of all pieces.
    std::size_t edges = 0;
    // Where crossings were resolved: the most edges one resolution was given
    // or gave back (a crossing adds two), before the cuts were conformed.
    std::size_t mostResolved = 0;
};

// An edge on the grid of 1/1000 mm, in its units.
struct UnitEdge {
    std::int64_t ax = 0, ay = 0, bx = 0, by = 0;
};

// The boundary the odd rule makes of edges on a grid of `perMillimetre`
// steps a millimetre (the caps' units by default): edges lying along one
// another cancel where an even number overlap (split at every end on their
// line), in millimetres; edges of no length are left out.
std::vector<CapEdge> OddRuleOfUnitEdges(const std::vector<UnitEdge>& edges, const std::function<void()>& poll,
                                        double perMillimetre = 1000.0);

// The edges of the rings in `group`, zero-length and unusable ones left out.
// With `snap`, points are taken to the grid of 1/1000 mm (where the outlines
// touch or cross, as the clipping took them before) and edges that lie along
// one another cancel where an even number overlap: shared and overlapping
// edges then cost no more than others. Beyond the grid's range points are
// kept as they are.
std::vector<CapEdge> CapEdgesOf(const std::vector<std::vector<Point>>& rings, const std::vector<std::size_t>& group,
                                bool snap, const std::function<void()>& poll);

// Cuts the edges into pieces of at most `most` edges where a cut across x or
// y divides them (whichever leaves the smaller piece), each cut at least
// `clearance` from every point and, where crossings are not resolved, the
// points it makes on the edges it crosses half that apart, except on a thin
// tip of the region whose two edges the cut leaves whole on its base's side. Cutting stops
// once the pieces hold `budget` edges in all; a piece no cut divides stays
// whole. Stretches of a cut that one piece shares with another are split at
// each other's points, so that the caps meet point to point. `poll` runs
// between cuts.
//
// With `resolveCrossings` (edges snapped to the grid), the edges' crossings
// are first made points of both edges (NodedOnGrid), so that cuts keep clear
// of them as of any point and every piece is of rings that only meet at
// their points. Where that cannot be, a piece weighs its edges and twice its
// crossings and is cut, on the grid, until it weighs at most `most` (or no
// cut thins it); each piece's crossings are then resolved (ResolveCrossings).
// Once noded, a cut is moved to a line nearby where the points it makes
// each keep a cell of the mesh's weld to themselves; where none does, the
// pieces are noded again, their cuts' points with them, on the weld's
// cells (SnapPiecesToWeldCells).
//
// Where crossings are not resolved, a piece of no more than twice `most`
// edges that `cheapWhole` finds cheap enough to fill in one call stays
// whole: each cut adds edges, and faces, where it crosses the region.
CapPieces CutCapPieces(std::vector<CapEdge> edges, std::size_t most, std::size_t budget, double clearance,
                       const std::function<void()>& poll, bool resolveCrossings = false,
                       const std::function<bool(const std::vector<CapEdge>&)>& cheapWhole = {});

// Closed contours made of a piece's edges (every point of a piece is met by
// an even number of edges): the odd rule fills the same region with them.
std::vector<std::vector<Point>> PieceContours(const std::vector<CapEdge>& piece);

// The stretches of the cuts a piece shares with its neighbours (its edges
// marked with a cut): inside the part, where no wall is made.
class PieceSeams {
public:
    explicit PieceSeams(const std::vector<CapEdge>& piece);
    // Whether the segment from a to b, either way, is one of them.
    bool Holds(const Point& a, const Point& b) const;

private:
    std::set<std::array<double, 4>> stretches_;
};

inline PieceSeams SeamsOfPiece(const std::vector<CapEdge>& piece) { return PieceSeams(piece); }

}  // namespace bv::extrusion_detail
