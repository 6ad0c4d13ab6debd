#pragma once
// What the caps of an extrusion ask of the tessellator, measured before any of
// it is built: the outlines' points, and where their edges cross one another,
// which the tessellator must resolve vertex by vertex. A drawing whose outlines
// cross thousands of times each (curves scribbled over one another) is no part.
#include <cstddef>
#include <vector>

#include "bv/Point.h"

// The most outline points an extrusion takes: the points one drawing may have.
constexpr std::size_t kMaxExtrusionPoints = 899200;
// The most edge crossings of the outlines it resolves. Shapes of a drawing
// that overlap cross a few times each; this is thousands of such shapes.
constexpr std::size_t kMaxExtrusionCrossings = 20000;
// The most pairs of nearby edges tested for a crossing: edges are filed in
// cells about as wide as they are long, and outlines that lie far closer
// together than their edges are long crowd a cell.
constexpr std::size_t kMaxExtrusionEdgePairs = 40 * kMaxExtrusionPoints;

enum class ExtrusionFit {
    kFits,
    kTooManyPoints,     // more than kMaxExtrusionPoints
    kTooManyCrossings,  // more than kMaxExtrusionCrossings, or too many nearby edges to tell
};

struct ExtrusionLoad {
    ExtrusionFit fit = ExtrusionFit::kFits;
    std::size_t points = 0;
    std::size_t crossings = 0;  // counted until the bound is passed
};

// Measures closed rings (no repeated last point) with the work bounded by the
// limits above: the points are counted first, and the crossings only of rings
// within the point bound.
ExtrusionLoad MeasureExtrusion(const std::vector<std::vector<Point>>& rings);
