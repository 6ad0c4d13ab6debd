#pragma once
// Where a support goes for a point under the cursor: the nearest point of the
// part's outlines seen from above, and the cursor end pulled back onto the
// stock's edge along the line from that outline point. Plain arithmetic.

#include <optional>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "bv/Polyline2d.h"

struct OutlinePoint {
    Point point;  // z = 0
    double distance = 0;
};

// The closest point of the outlines to p in XY; among equally near outlines
// the first wins. Nothing when there is no usable outline.
std::optional<OutlinePoint> NearestOutlinePoint(const std::vector<CPolyline2d>& outlines, const Point& p);

// The cursor point moved onto the stock box's edge, on the line from the
// outline point q, when it lies beyond the box in X or Y (four tests in turn,
// each on the result of the one before).
Point ClipToStock(Point p, const Point& q, const BoundingBox& stock);
