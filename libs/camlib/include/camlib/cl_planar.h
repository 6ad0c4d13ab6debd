#pragma once

// Small planar tests of the cutter-location primitives. All work in XY and
// ignore z.

#include <cmath>

#include "bv/Point.h"
#include "camlib/cl_cutter.h"

namespace bv {

// The contact kernels call ClosestApproachToAxis, SameSide2D and
// MergeContactNormal for most primitives they test. They are defined here so
// that the kernels can inline them wherever the build compiles them: defined
// in their own file, they were inlined only while the unity build happened
// to put that file in the kernels' batch, and called out of line the facet
// kernel took a sixth more instructions.

// The point of line a0-a1 (coordinates relative to the cutter axis) nearest to
// the axis in XY. False when the line has no length, or no horizontal extent
// (within 1e-8).
inline bool ClosestApproachToAxis(const Point& a0, const Point& a1, AxisApproach& approach)
{
    if (!a0.ClosestPointToZAxis(a1, approach.q, approach.t))
        return false;
    approach.a = std::sqrt(approach.q.x * approach.q.x + approach.q.y * approach.q.y);
    return true;
}

// Segments a-b and c-d cross or touch; parallel segments never do.
bool SegmentsIntersect2D(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);
// Bounds included.
bool PointInBox2D(const Point2d& min, const Point2d& max, const Point2d& p);
bool SegmentBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& a, const Point2d& b);
// Points on an edge count as inside.
bool PointInTriangle2D(const Point2d& t0, const Point2d& t1, const Point2d& t2, const Point2d& q);
// w lies on the same side of line b-c as a (or on the line).
inline bool SameSide2D(const Point2d& w, const Point2d& a, const Point2d& b, const Point2d& c)
{
    const Point2d e = c - b;
    return e.Cross(w - b) * e.Cross(a - b) >= 0.0;
}
// One bit of nine for where p lies against the box: bits 0-2 below it (left,
// middle, right), 3-5 level with it, 6-8 above it.
int BoxRegionCode(const Point2d& min, const Point2d& max, const Point2d& p);
// Conservative: never misses an overlap, but may report one where an edge
// only crosses the line of a box side outside the box.
bool TriangleBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& t0, const Point2d& t1,
                          const Point2d& t2);

// Keeps the more upward of two contact normals; an unset (zero) normal takes
// the candidate.
inline void MergeContactNormal(Pointf& out, const Pointf& candidate)
{
    if (out.x == 0.0f && out.y == 0.0f && out.z == 0.0f)
        out = candidate;
    else if (candidate.z > out.z)
        out = candidate;
}

} // namespace bv
