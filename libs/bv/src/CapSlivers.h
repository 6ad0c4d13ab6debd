#pragma once
// The tessellator joins three points of one line into a triangle of no area
// where a side holds points in a row (collinear sides of holes in rows, the
// points a cut shares with its neighbour): such a face has no normal, and
// what finds the part's edges and cuts it by its faces stumbles on it.
#include <cstddef>
#include <vector>

#include "bv/PointTriangle.h"

namespace bv::extrusion_detail {

// Replaces the triangles [from, end) of no area, where a neighbour allows:
// the triangle across its long side is split at the point lying on that
// side, or, where that side is on the boundary, the triangle is dropped and
// its two short sides become the boundary. `boundary` holds the triangles'
// boundary bits (bit k: the side from corner k to the next), from `from` on,
// and is kept in step. The triangles turn counter-clockwise. Returns the
// triangles of no area left (where no neighbour allowed it).
std::size_t RemoveZeroAreaTriangles(std::vector<PointTriangle>& triangles, std::size_t from,
                                    std::vector<unsigned char>& boundary);

}  // namespace bv::extrusion_detail
