#pragma once
// What one generator run tells the link methods about its surroundings: the
// model the links are dropped onto, where they may go, the heights they stay
// between and how finely they are sampled and simplified. The generator owns
// the record and keeps it alive for as long as its linker is used; the link
// methods only read it.

#include <memory>

#include "bv/Point.h"
#include "camlib/cl_cutter.h"

namespace bv {
class cl_geometry;
}
namespace MachineRegion {
class Polylines;
}

struct OpPathContext {
    std::shared_ptr<bv::cl_geometry> geometry;
    const MachineRegion::Polylines* region = nullptr;
    Point origin{0.0, 0.0, 0.0};
    double value = 0.01;        // kept for the generators; the link methods do not read it
    double floorZ = 0.0;        // every drop starts here
    double topZ = 0.0;          // no link point lies above it
    double simplifyTolerance = 0.0;
    bv::cl_cutter cutter;       // copied for each link
    double refineTolerance = 0.0;
    double sampleStep = 0.0;
};

using LinkContext = OpPathContext;
