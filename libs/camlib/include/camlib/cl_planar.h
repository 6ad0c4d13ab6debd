#pragma once

// Small planar tests of the cutter-location primitives. All work in XY and
// ignore z.

#include "bv/Point.h"

namespace bv {

struct AxisApproach;

// The point of line a0-a1 (coordinates relative to the cutter axis) nearest to
// the axis in XY. False when the line has no length, or no horizontal extent
// (within 1e-8).
bool ClosestApproachToAxis(const Point& a0, const Point& a1, AxisApproach& approach);

// Segments a-b and c-d cross or touch; parallel segments never do.
bool SegmentsIntersect2D(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);
// Bounds included.
bool PointInBox2D(const Point2d& min, const Point2d& max, const Point2d& p);
bool SegmentBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& a, const Point2d& b);
// Points on an edge count as inside.
bool PointInTriangle2D(const Point2d& t0, const Point2d& t1, const Point2d& t2, const Point2d& q);
// w lies on the same side of line b-c as a (or on the line).
bool SameSide2D(const Point2d& w, const Point2d& a, const Point2d& b, const Point2d& c);
// One bit of nine for where p lies against the box: bits 0-2 below it (left,
// middle, right), 3-5 level with it, 6-8 above it.
int BoxRegionCode(const Point2d& min, const Point2d& max, const Point2d& p);
// Conservative: never misses an overlap, but may report one where an edge
// only crosses the line of a box side outside the box.
bool TriangleBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& t0, const Point2d& t1,
                          const Point2d& t2);

// Keeps the more upward of two contact normals; an unset (zero) normal takes
// the candidate.
void MergeContactNormal(Pointf& out, const Pointf& candidate);

} // namespace bv
