#pragma once
// Clears a set of closed outlines with offset rings: the outlines are merged and
// nested into polygons with holes by the even-odd rule (nested outlines alternate
// between material and hole, whatever their direction), every polygon is cleared
// ring by ring, and the resulting paths are put into an order that saves travel.

#include <memory>
#include <vector>

#include "bv/Polyline2d.h"
#include "bv/progress.h"
#include "camlib/OffsetRings.h"

class OffsetPocket {
public:
    double firstOffset = 3.0;     // distance of the first ring from the walls
    double stepover = 6.0;        // distance between rings; rings link within 1.5 of it
    double tolerance = 0.002;     // how finely round corners are made
    bool directionFlag = false;   // kept for the caller's milling direction; not read here
    std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::vector<CPolyline2d> regions;  // the closed outlines to clear
    std::vector<RingChain> paths;      // the result; every chain holds one continuous polyline
    bool done = false;                 // set when a run ends, completed or cancelled

    explicit OffsetPocket(const std::vector<CPolyline2d>& regions);

    // Appends the chains of the regions to paths; true when the clearing completed,
    // false when it was cancelled, in which case paths keeps what it held before.
    // Throws bv::Exception for a step-over that is not a positive finite number, a
    // negative or non-finite first offset, or one that would need too many rings.
    bool Run();
};
