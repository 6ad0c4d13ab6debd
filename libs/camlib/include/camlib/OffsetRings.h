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

// What a ring point costs while a polygon is cleared: the point in its ring
// (16 bytes), its copy in the joined path handed out, the level's integer outline
// while the next level is offset from it, and the lists' spare room. Measured on
// a 300 mm square cleared at a 0.1 mm step-over (1500 rings): see
// ClearingHoldsWhatItsEstimateSays in the tests.
inline constexpr double kRingBytesPerPoint = 64.0;
// What a level costs beside its points: its node in the tree of levels, the
// lists it keeps and the offset result it is made from.
inline constexpr double kRingLevelBytes = 256.0;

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
