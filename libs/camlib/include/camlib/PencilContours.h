#pragma once
// The pencil operation's treatment of one traced valley: it is closed when
// its ends nearly meet, simplified, dropped when too short to matter, turned
// so that the higher side lies to the right of travel, and recognised as an
// outline when the model is missing beside most of it (the cutter is riding
// the model's edge rather than a corner between two faces). Last it is lifted
// wherever a straight move between its points would dip below the surface.

#include <memory>

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "camlib/ProjectedPoint.h"

namespace bv {
class cl_cutter;
}
namespace cam {
class DropCutterTarget;
}
namespace MachineRegion {
class Polylines;
}

struct processed_points {
    CPolyline points;
    bool closed = false;   // closed here by repeating the first point
    bool outline = false;  // more than 0.75 of the tested segments had no model beside them
};

// What a contour is measured against.
struct PencilContourLimits {
    double bottomZ = 0.0;    // where the side probes start
    double tolerance = 0.0;  // T, millimetres
    double maxRadius = 0.0;  // shorter contours are dropped
    double gap = 0.0;        // ends closer than this are joined
};

// Adds the cutter's dropped heights between the points wherever the surface
// rises more than tolerance above the straight move, but by less than the
// move's length in XY (more is a wall grazed at a corner), and wherever the
// whole cutter would reach into the surface by more than tolerance along a
// move; never lowers a point.
void LiftOntoSurface(CPolyline& points, const bv::cl_cutter& cutter, const cam::DropCutterTarget& target,
                     double bottomZ, double tolerance);

// Null for a contour too short to cut.
std::shared_ptr<processed_points> ProcessContour(const ProjectedPointChain& contour, const bv::cl_cutter& cutter,
                                                 const cam::DropCutterTarget& target,
                                                 const PencilContourLimits& limits);

// True for the bend points the pencil leaves alone: outside the setup's
// region, above the top of the machining box (points exactly at it stay) or,
// when the operation has a region of its own, outside that one.
struct PencilBendFilter {
    const MachineRegion::Polylines* setupRegion = nullptr;
    const MachineRegion::Polylines* ownRegion = nullptr;
    Point origin{0.0, 0.0, 0.0};
    double topZ = 0.0;

    bool operator()(const ProjectedPoint& p) const;
};
