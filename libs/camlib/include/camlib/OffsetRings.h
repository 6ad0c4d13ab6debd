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

// Rings joined into one path, first ring first; every chain handed out holds one
// polyline. Rings run clockwise around outer walls, counter-clockwise around holes.
using RingChain = std::vector<CPolyline2d>;

// The most rings one polygon may be cleared with; a step-over that would need more
// is refused rather than left to exhaust time and memory.
inline constexpr double kMaxRingLevels = 100000;

// Refuses, with bv::Exception, a step-over that is not a positive finite number and
// a first offset that is negative or not finite.
void CheckRingSpacing(double firstOffset, double stepover);

// Appends the chains clearing a polygon given as integer paths: outlines with
// positive, holes with negative orientation. The first ring lies firstOffset from
// the boundary (0: the cleaned boundary itself), every further ring one step-over
// inside the one before; rings are linked when the end of one lies within 1.5
// step-overs of the other. The tolerance sets how finely round corners are made.
// Throws bv::Exception for a step-over that is refused (see CheckRingSpacing) or
// that would need more than kMaxRingLevels rings.
void ClearRegion(const ClipperLib::Paths& paths, double firstOffset, double stepover, double tolerance,
                 std::vector<RingChain>& chains);

// ClearRegion of a top-level polygon of a nesting tree with everything nested in it
// (holes, outlines inside holes, and so on); nothing for an empty contour.
void ClearPolygon(const ClipperLib::PolyNode& polygon, double firstOffset, double stepover, double tolerance,
                  std::vector<RingChain>& chains);

// The tree's top-level polygons in the tree's order.
std::vector<const ClipperLib::PolyNode*> TopLevelPolygons(const ClipperLib::PolyTree& tree);

// Restarts a closed ring at its straightest corner (the smallest |sine| of the
// angle between its two edges; the first found on equal values). Rings of fewer
// than 3 points are left alone.
void ChooseRingStart(CPolyline2d& ring);
