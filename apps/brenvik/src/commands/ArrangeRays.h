#pragma once
// The pick ray of the arrange command against an object's box and against the
// floor plane of the part.

struct Point;

// The slab test on the whole line through origin along direction; a box behind
// the origin counts as hit. entry is where the line enters the box. A line
// along an axis meets the box only when its origin lies strictly between the
// box's planes across that axis; grazing a face through the other axes counts.
bool RayHitsBox(const Point& origin, const Point& direction, const Point& min, const Point& max, Point& entry);
// The line against the plane through planePoint with that normal; false when
// it runs parallel to the plane or meets it at the origin itself.
bool RayHitsPlane(const Point& origin, const Point& direction, const Point& normal, const Point& planePoint,
                  Point& hit);
