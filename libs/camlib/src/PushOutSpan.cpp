#include "PushOutSpan.h"

#include <cmath>

namespace {

// False when the chord's middle lies under the surface with no way out found.
bool PushOut(const std::function<double(const Point&)>& surface, const Point& a, const Point& b, double tolerance,
             int depth, std::vector<Point>& out)
{
    Point run = b - a;
    run.z = 0.0;
    const double length = run.Length();
    if (depth <= 0 || length < 2.0 * tolerance)
        return true;
    const Point m = (a + b) * 0.5;
    const double level = m.z;
    // The chord's reach into the surface, measured square to it, is at most
    // the surface's height above the chord there.
    if (!(surface(m) > level + 0.25 * tolerance))
        return true;
    const Point across = Point(-run.y, run.x, 0.0) * (1.0 / length);
    const Point nearby = across * (0.25 * tolerance);
    if (surface(m + nearby) <= level || surface(m - nearby) <= level)
        return true;
    // Else the surface falls below the chord within half the span on its outer side.
    const Point n = across * (0.5 * length);
    Point outside;
    if (surface(m + n) <= level)
        outside = m + n;
    else if (surface(m - n) <= level)
        outside = m - n;
    else
        return false;
    Point inside = m;
    for (int k = 0; k < 24 && inside.DistanceXY(outside) > 0.05 * tolerance; ++k) {
        const Point mid = (inside + outside) * 0.5;
        (surface(mid) > level ? inside : outside) = mid;
    }
    outside.z = level;
    PushOut(surface, a, outside, tolerance, depth - 1, out);
    out.push_back(outside);
    PushOut(surface, outside, b, tolerance, depth - 1, out);
    return true;
}

} // namespace

bool PushOutSpan(const std::function<double(const Point&)>& surface, const Point& a, const Point& b, double tolerance,
                 std::vector<Point>& out)
{
    return PushOut(surface, a, b, tolerance, 6, out);
}
