#pragma once
// The corners of closed drawing outlines, as the edge finder will see them on
// the part made from them.
#include <cstddef>
#include <functional>
#include <vector>

class CPolyline;

// The vertices where a closed outline (its last point may repeat its first)
// turns in XY by more than the angle in degrees, repeated points taken once.
// Each such corner makes a sharp wall edge on the part. `poll`, when given,
// runs every so many points (a drawing may have millions).
std::size_t CountOutlineCorners(const std::vector<CPolyline>& outlines, double degrees,
                                const std::function<void()>& poll = {});
