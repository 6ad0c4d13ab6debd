#pragma once
// Where one side of a mesh seam has a vertex the other side lacks (a
// T-junction), or a triangle of no area lies along the seam (a sliver, as a
// tessellator leaves where corners line up), the seam's two sides are edges
// of different vertex pairs, each with one triangle: by their keys they look
// like boundaries, and an edge finder chains along them from one outline to
// the next. Splitting each such edge at the vertices of its collinear
// neighbours that lie inside it gives both sides the same pieces again.
#include <cstdint>
#include <vector>

#include "EdgeTable.h"
#include "bv/Point.h"

namespace bv {
class progress;
}

namespace bv::detail {

// An edge and the one triangle that counts for it.
struct OneSidedEdge {
    EdgeKey key;
    uint32_t triangle = 0;
};

// The largest coordinate of the mesh's vertices, by which the least distance
// off a line is measured (OnLineTolerance).
double MeshMagnitude(const std::vector<Point>& vertices);

// How far from a line of this length a vertex may lie and still count as on
// it, for points of this size (their largest coordinate) in a mesh of this
// magnitude (MeshMagnitude): a few steps of a float at each (the latter no
// more than 1e-5), and no more than a small share of the line's length. A
// mesh up to ten units across is judged the same at any scale down to the
// finest, so a part drawn in metres and read as millimetres has the slivers
// and seams it has in inches.
double OnLineTolerance(double size, double length, double magnitude);

// True when the triangle's corners lie within OnLineTolerance of the line
// through its longest side: no normal can be trusted of it. A triangle in a
// plane of constant x, y or z is one only when it has no area.
bool IsSliver(const Point& a, const Point& b, const Point& c, double magnitude);

// Each edge cut at the vertices of the edges in line with it, joined to it
// through shared vertices, that lie strictly inside it; each piece keeps its
// edge's triangle. Edges with none inside come back as they are. A run of
// edges in line whose pieces would be many times its edges (edges stacked
// along one another, as no sound mesh has them) is left as it is, so the
// work stays a small multiple of the edges given.
std::vector<OneSidedEdge> SplitOneSidedEdges(const std::vector<OneSidedEdge>& edges,
                                             const std::vector<Point>& vertices, double magnitude,
                                             bv::progress* progress);

} // namespace bv::detail
