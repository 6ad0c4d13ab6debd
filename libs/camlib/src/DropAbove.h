#pragma once

class ProjectedPoint;

namespace bv {
class cl_cutter;
}

namespace cam {
class DropCutterTarget;
}

// Drops point as DropCutterTarget::DropCutter does, but from no lower than
// floor, for a caller that only asks whether the tip comes to rest above some
// height at or above floor: the contacts below floor are never worked out.
// Where the tip rests above floor its height comes out as a full drop's; else
// the point stays at or below floor, as a full drop's would. A test of `at
// least h` needs a floor strictly below h.
void DropAbove(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, ProjectedPoint& point,
               double floor);

// The start DropAbove gives point: its height raised to floor, rounded down
// to a float.
void RaiseToFloor(ProjectedPoint& point, double floor);
