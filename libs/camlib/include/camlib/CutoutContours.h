#pragma once
// One traced chain of net bends made into a contour the cutout can cut:
// closed up when its ends nearly meet, simplified, turned so that the part
// lies to the right of travel, and judged by whether it runs along the part's
// outer edge (model on one side only) or inside the part (model on both).

#include <memory>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ProjectedPoint.h"

namespace bv {
class cl_cutter;
class cl_geometry;
}  // namespace bv

struct processed_points {
    CPolyline points;
    bool closed = false;  // closed up here: the traced ends were apart but near
    bool onEdge = false;  // the cutter beside the contour mostly finds no model
};

// Moves the points of an edge contour (the part to the right of travel) out
// to where the cutter, standing at zMin, no longer reaches the model, and adds
// points where a straight move between two of them would cut into it: the
// traced points lie a net spacing apart, and around a convex corner the chord
// between two of them passes inside the cutter's reach. `maxShift` bounds how
// far a point is moved, and an added point moves at most half the segment it
// splits; where that does not clear the model, the segment is left as it is.
// False, with the contour partly moved, once `progress` is cancelled.
bool KeepCutterClear(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                     double tolerance, double maxShift, bv::progress& progress);

// Empty when the simplified contour is shorter than maxRadius (times the
// minimum path length factor). zMin is the height the side probes start at.
std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& chain, const bv::cl_cutter& cutter,
                                                 const bv::cl_geometry& geometry, double zMin, double tolerance,
                                                 double maxRadius, double gap);
