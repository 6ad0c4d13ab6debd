#pragma once
// A machining region drawn as its outline and parallel lines at 45 degrees.

#include <vector>

#include "bv/Polyline.h"

// Appends the closed outline and hatch lines s apart on a grid anchored at the
// world origin, at the height of the outline's first point. An empty outline,
// or a spacing that is not positive, appends nothing beyond the outline.
void AddHatchedRegion(const CPolylinef& outline, double s, std::vector<CPolylinef>& list);
