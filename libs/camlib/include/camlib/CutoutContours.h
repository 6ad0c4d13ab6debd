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
namespace cam {
class DropCutterTarget;
}

// The pencil's contours have a record of the same name and other fields:
// each is its own type.
namespace cutout {

struct processed_points {
    CPolyline points;
    bool closed = false;  // closed up here: the traced ends were apart but near
    bool onEdge = false;  // the cutter beside the contour mostly finds no model
};

}  // namespace cutout

// Moves the points of an edge contour (the part to the right of travel) out
// to where the cutter, standing at zMin, no longer reaches the model, and adds
// points where a straight move between two of them would cut into it or stand
// off the wall by more than half the tolerance: the traced points lie a net
// spacing apart, and around a convex corner the chord between two of them
// passes inside the cutter's reach, in a hole, at a slot's end or into an
// inner corner it passes outside. `maxShift` bounds how far a point is moved,
// and an added point moves at most half the segment it splits; where that
// does not clear the model, or finds no wall within reach, the segment is
// left as it is. False, with the contour partly moved, once `progress` is
// cancelled.
bool KeepCutterClear(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                     double tolerance, double maxShift, bv::progress& progress);

// Gives each point of a contour kept clear of the model the height at which
// the cutter rests over it, supports included (never below zMin; grazing the
// part's wall within half the tolerance does not lift it onto the wall), and
// adds points between two of them wherever the height strays from the
// straight move by more than a quarter of the tolerance: where the cutter
// climbs onto a
// support or drops off it, the samples close in on the support's side until
// they lie a tenth of the tolerance apart. A segment longer than `maxStep` is
// looked into even where its midpoint lies on the straight move. False once
// `progress` is cancelled.
bool FollowHeights(CPolyline& contour, const bv::cl_cutter& cutter, const bv::cl_geometry& geometry, double zMin,
                   double tolerance, double maxStep, bv::progress& progress);

// Empty when the simplified contour is shorter than maxRadius (times the
// minimum path length factor). zMin is the height the side probes start at.
// The contour reaches the model only through `geometry`'s drops.
namespace cutout {
std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& chain, const bv::cl_cutter& cutter,
                                                 const cam::DropCutterTarget& geometry, double zMin, double tolerance,
                                                 double maxRadius, double gap);
}  // namespace cutout
