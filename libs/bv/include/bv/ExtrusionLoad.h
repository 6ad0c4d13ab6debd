#pragma once
// What the caps of an extrusion ask of the tessellator, measured before any of
// it is built: the outlines' points, and where their edges cross or touch one
// another, where the tessellator adds a vertex of its own. The memory this takes is the bound (DrawingMemory.h), not a count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bv/Point.h"

namespace bv {
class progress;
}

struct ExtrusionLoad {
    std::size_t outlines = 0;
    std::size_t points = 0;
    // Edges passing through one another, each crossing inside both.
    std::size_t crossings = 0;
    // Edges that touch or run along one another without crossing (an end on
    // another edge, shared or overlapping edges): they add no vertex of their
    // own, and stretches overlapping cancel before the tessellator.
    std::size_t contacts = 0;
    // The counting stopped once the need passed this computer's memory; the
    // counts are then the share counted, scaled to the whole.
    bool estimated = false;
    // The points the cutting of the caps into pieces adds (where a cut meets
    // an edge, and the cut's stretches), known once the caps are cut.
    std::size_t cutPoints = 0;
    // The most one call that nothing interrupts was given, known once the
    // caps are made: the edges given to the tessellator with the points it
    // made of its own where they crossed, or the edges given to or made by
    // the resolution of a piece's crossings.
    std::size_t mostAtOnce = 0;
    // The most one call of the tessellator cost its sweep, or might have (a
    // small piece is not counted): the points it was given, and at each the
    // edges its sweep line met there.
    std::uint64_t mostSweepCost = 0;
};

// The bytes the extrusion of outlines so measured takes through to the part's mesh.
double ExtrusionBytes(const ExtrusionLoad& load);

// Measures closed rings (no repeated last point). The edges' boxes are kept
// in a tree, so the work grows with the edges and the pairs that touch. A progress,
// when given, is polled for its cancel (bv::progress_exception).
ExtrusionLoad MeasureExtrusion(const std::vector<std::vector<Point>>& rings,
                               const std::shared_ptr<bv::progress>& progress = nullptr);
