/*
 * Raises a point to a floor height, then runs the ordinary cutter drop from there.
 */
#include "DropAbove.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"

void RaiseToFloor(ProjectedPoint& point, double floor)
{
    // Held in single precision, the start must not round up past floor.
    float start = static_cast<float>(floor);
    // As a float, 0.1 becomes about 0.1000000015, above the floor; one step down gives about
    // 0.099999994.
    if (static_cast<double>(start) > floor)
        start = std::nextafter(start, -std::numeric_limits<float>::infinity());
    point.p.z = std::max(point.p.z, start);
}

void DropAbove(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, ProjectedPoint& point,
               double floor)
{
    RaiseToFloor(point, floor);
    target.DropCutter(point, cutter, 0);
}
