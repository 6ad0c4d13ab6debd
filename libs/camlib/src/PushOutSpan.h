#pragma once

#include <functional>
#include <vector>

#include "bv/Point.h"

// Whether the cutter-location surface at p's XY lies above height.
using RisesAbove = std::function<bool(const Point& p, double height)>;

// Points strictly between a and b that keep the straight move from a to b out
// of the cutter-location surface (above tells where it lies above a height),
// each at the height of the span's middle: round a convex corner or past
// a wall's foot, a chord between two traced points falls inside the surface.
// Where the chord's middle lies under the surface by more than a quarter of
// the tolerance, and no crossing of its height lies within a quarter of the
// tolerance beside it, the crossing on the chord's normal through the middle
// joins the path and both halves are looked at again, at most six deep.
// False when the middle lies under the surface on both sides of the chord.
// A part of the span that meets the same inside its halves is handed to
// stuck, when given, to add its own points between its ends: it would still
// cut into the surface.
using StuckSpan = std::function<void(const Point& a, const Point& b, std::vector<Point>& out)>;
bool PushOutSpan(const RisesAbove& above, const Point& a, const Point& b, double tolerance,
                 std::vector<Point>& out, const StuckSpan& stuck = nullptr);
