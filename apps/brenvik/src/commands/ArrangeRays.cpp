/*
 * Intersects a pick line with a box and with a plane, giving the meeting point as origin plus t
 * times direction. Direction need not have unit length, and t may be negative.
 */
#include "commands/ArrangeRays.h"

#include <cmath>
#include <limits>
#include <utility>

#include "bv/Point.h"

bool RayHitsBox(const Point& origin, const Point& direction, const Point& min, const Point& max, Point& entry)
{
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double lo[3] = {min.x, min.y, min.z};
    const double hi[3] = {max.x, max.y, max.z};
    double tNear = -std::numeric_limits<double>::infinity();
    double tFar = std::numeric_limits<double>::infinity();
    bool crossesSomeSlab = false;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0) {
            // 1/0 would give infinity times zero on a slab plane: decide by the origin alone.
            if (!(o[i] > lo[i] && o[i] < hi[i]))
                return false;
            continue;
        }
        crossesSomeSlab = true;
        const double inv = 1.0 / d[i];
        double t0 = (lo[i] - o[i]) * inv;
        double t1 = (hi[i] - o[i]) * inv;
        // Seen against a negative direction, the high plane comes first. From z = 10 along -2 to a
        // box from -1 to 1, t0 = 5.5 and t1 = 4.5 are swapped, and the entry is at z = 1.
        if (inv < 0.0)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        // Equal ends still meet the box: a flat object is picked where the line crosses it.
        if (!(tNear <= tFar))
            return false;
    }
    // A zero direction crosses no slab and is refused, even from inside the box.
    if (!crossesSomeSlab || !std::isfinite(tNear))
        return false;
    entry = Point(origin.x + direction.x * tNear, origin.y + direction.y * tNear, origin.z + direction.z * tNear);
    return true;
}

bool RayHitsPlane(const Point& origin, const Point& direction, const Point& normal, const Point& planePoint,
                  Point& hit)
{
    const double along = normal.Dot(direction);
    if (along == 0.0)
        return false;
    // The normal's length cancels out in the division. A quotient too small for a float becomes 0
    // and is refused too.
    const float t = static_cast<float>(normal.Dot(planePoint - origin) / along);
    if (t == 0.0f || !std::isfinite(t))
        return false;
    hit = origin + direction * static_cast<double>(t);
    // hit is already written here, so it is meaningful only when the result is true.
    return std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z);
}
