#pragma once
// The region a setup's run machines: the stock's outline grown by the margin,
// narrowed to the machining boundaries, and, unless the whole stock is
// machined, to the part's outline grown by the margin less the exclusions.
// Everything in program-zero coordinates.

#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "camlib/MachineBoundary.h"
#include "camlib/MachineRegion.h"

class CAMGeometry;
namespace bv {
class progress;
}

struct SetupRegionInput {
    BoundingBox box;  // the stock in the frame
    Point origin;     // the frame's origin
    // Turned the way the frame looks at the part, not yet moved to its origin.
    const std::vector<MachineBoundary>& boundaries;
    const std::vector<MachineBoundary>& exclusions;
    double margin;
    double maxDepth;
    bool wholeStock;  // the whole stock area, exclusions not applied
    double runTolerance;
};

// `bounding` reports the part-outline step.
MachineRegion::Polylines MakeSetupRegion(const SetupRegionInput& in, const CAMGeometry& target,
                                         bv::progress& bounding);
