#pragma once

// The two facet-contact shapes of the cutter-location kernel (the cutter's own
// contact routines are members of bv::cl_cutter). Both raise location.z to
// the tip height at which the shape rests on the triangle's interior and write
// the triangle's normal to normal (may be null) when they do.

struct Point;
struct Pointf;

namespace bv {

class cl_triangle;

// The body swept by a ball of radius tubeRadius whose centre runs over a
// horizontal disc of radius discRadius, tubeRadius above the tip: a flat disc
// when tubeRadius is 0, the tip point when both are 0. offset is added to the
// tip height.
bool DropTorusOnTriangle(Point& location, const cl_triangle& triangle, double discRadius, double tubeRadius,
                         double offset, Pointf* normal);

// A ball of radius ballRadius whose contact must lie within maxContactRadius of
// the axis (where the corner arc of a tapered ball ends).
bool DropBallOnTriangle(Point& location, const cl_triangle& triangle, double ballRadius, double maxContactRadius,
                        double offset, Pointf* normal);

} // namespace bv
