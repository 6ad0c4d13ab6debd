#pragma once
// Zig-zag clearing of the area inside a set of closed outlines: the outlines are
// nested into regions (overlapping ones merged first) and every region is cleared
// with passes at one angle. The paths reach right up to the outlines, at z = 0;
// the caller chooses the outlines (no tool radius is taken off) and the depths.

#include <memory>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

namespace bv {
class progress;
}

namespace cam {

class parallel_pocket_area {
public:
    double spacing = 6.0;      // distance between passes
    double angle = 0.0;        // degrees clockwise from the X axis
    double tolerance = 0.025;  // simplification of the outlines before nesting
    std::shared_ptr<bv::progress> progress;
    std::vector<CPolyline> contours;
    std::vector<CPolyline> paths;  // the result of the last Compute
    bool done = false;             // Compute ran to its end, cancelled or not

    explicit parallel_pocket_area(std::vector<CPolyline> outlines);
    explicit parallel_pocket_area(const std::vector<CPolyline2d>& outlines);

    // Replaces the paths; false when the progress reports a cancel. A cancel while
    // the regions are built leaves no paths; one during the clearing is only seen at
    // the end, with every region cleared. Throws bv::Exception for a spacing that is
    // not a positive number once there is a region to clear.
    bool Compute();
};

}  // namespace cam
