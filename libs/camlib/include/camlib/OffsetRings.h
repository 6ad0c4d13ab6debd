#pragma once
// Contour-parallel clearing of one polygon with holes: the boundary is offset
// inward level by level until nothing is left, and the rings are linked into
// continuous paths that start deep in the material and end at a wall. Around the
// outer wall a path runs from the innermost ring outward; around a hole it runs
// from the farthest ring toward the hole.
//
// Works in the clipping library's integer units (1000 per millimetre); lengths
// given and returned are millimetres.

#include <clipper.hpp>

#include <vector>

#include "bv/Polyline2d.h"

namespace bv {
class progress;
}

// Rings joined into one path, first ring first; every chain handed out holds one
// polyline. Rings run clockwise around outer walls, counter-clockwise around holes.
using RingChain = std::vector<CPolyline2d>;

// What clearing a polygon costs, in the rings it keeps and the tree of levels
// it links them through: a level about 1.2 kB beside its points (its node, the
// lists it keeps, the offset result it is made from), a point about 48 bytes
// (in its ring, in the level's integer outline, in the joined path). Measured
// by the peak memory of clearing a 300 mm square (1.8 MB, 1,502 levels) and a
// 200-sided polygon of the same width (15.8 MB) at a 0.1 mm step-over; each
// level is counted with as many points as the boundary has.
inline constexpr double kRingLevelBytes = 1200.0;
inline constexpr double kRingBytesPerPoint = 48.0;

// Refuses, with bv::Exception, a step-over that is not a positive finite number and
// a first offset that is negative or not finite.
void CheckRingSpacing(double firstOffset, double stepover);

// Appends the chains clearing a polygon given as integer paths: outlines with
// positive, holes with negative orientation. The first ring lies firstOffset from
// the boundary (0: the cleaned boundary itself), every further ring one step-over
// inside the one before; rings are linked when the end of one lies within 1.5
// step-overs of the other. The tolerance sets how finely round corners are made.
// Throws bv::Exception for a step-over that is refused (see CheckRingSpacing) or
// whose rings this computer cannot hold (bv::RequireMemory). A cancel of `cancel`
// stops it between two levels with nothing appended.
void ClearRegion(const ClipperLib::Paths& paths, double firstOffset, double stepover, double tolerance,
                 std::vector<RingChain>& chains, bv::progress* cancel = nullptr);

// ClearRegion of a top-level polygon of a nesting tree with everything nested in it
// (holes, outlines inside holes, and so on); nothing for an empty contour.
void ClearPolygon(const ClipperLib::PolyNode& polygon, double firstOffset, double stepover, double tolerance,
                  std::vector<RingChain>& chains, bv::progress* cancel = nullptr);

// The tree's top-level polygons in the tree's order.
std::vector<const ClipperLib::PolyNode*> TopLevelPolygons(const ClipperLib::PolyTree& tree);

// Restarts a closed ring at its straightest corner (the smallest |sine| of the
// angle between its two edges; the first found on equal values). Rings of fewer
// than 3 points are left alone.
void ChooseRingStart(CPolyline2d& ring);
