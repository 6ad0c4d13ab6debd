#pragma once
// Welds the corners of loose triangles exactly as one
// VertexHash::AtFloatPrecision (with the triangles' own floor, WeldFloorOf) fed
// every corner in turn would, but on the workers: corner k of triangle t
// (corner number 3t + k) gets the index of its key's first appearance, indices
// count from 0 in that order, and each vertex keeps the first point of its key.
#include <cstdint>
#include <vector>

#include "bv/FirstTouchAllocator.h"
#include "bv/Point.h"

struct CFace2;

namespace bv::detail {

struct WeldedCorners {
    std::vector<int32_t, FirstTouchAllocator<int32_t>> vertexOf; // per corner
    std::vector<Point, FirstTouchAllocator<Point>> points; // per vertex
};

// Corners weld at the precision of their own floats (FloatPrecisionKey) above
// the triangles' floor (WeldFloorOf), as a mesh file's do, so that no face the
// model keeps collapses at any scale.
// Throws std::length_error for more corners than an index can number.
WeldedCorners WeldCorners(const std::vector<CFace2>& triangles);

} // namespace bv::detail
