#pragma once
// Outlines drawn closed that lines end on: line-work like the lines, so that
// a box drawn as a closed polyline reads as the same box drawn as lines.

#include <cstddef>
#include <utility>
#include <vector>

#include "bv/Polyline.h"

namespace linework {

// Each outline of `closed` (its last point its first) that the ends of
// `pieces` land on, within the tolerance, at two places or more: its index
// and the outline cut there and at its corners lying on a piece, into runs
// from one place to the next. The work follows the points of both.
std::vector<std::pair<std::size_t, std::vector<CPolyline>>> CutRingsLinesEndOn(
    const std::vector<CPolyline>& closed, const std::vector<CPolyline>& pieces, double tolerance);

}  // namespace linework
