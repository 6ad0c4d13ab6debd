#pragma once
// Small questions asked of polygon sets by the pocket nesting code.

#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"

namespace cam::pocketing {

// A set has area when its intersection with itself keeps a path.
inline bool HasArea(const clipper_poly2& set) { return set.Intersects(set); }

// The box of the set's integer points, in millimetres. Truncation toward zero is
// monotone, so two sets whose boxes are apart cannot share any area.
BoundingBox SetBox(const clipper_poly2& set);

// The set of every outline, and the box of every set, in order.
std::vector<clipper_poly2> SetsOf(const std::vector<CPolyline>& outlines);
std::vector<BoundingBox> BoxesOf(const std::vector<clipper_poly2>& sets);

// The set's paths that are not holes, read back as closed polylines, in path order.
void AppendOuterPaths(const clipper_poly2& set, std::vector<CPolyline>& out);

}  // namespace cam::pocketing
