#include "PushOutSpan.h"

#include <cmath>

namespace {

// False when the chord's middle lies under the surface with no way out found.
bool PushOut(const RisesAbove& above, const Point& a, const Point& b, double tolerance,
             int depth, std::vector<Point>& out, const StuckSpan& stuck)
{
    // Every point of a chord this short lies within the tolerance of one of
    // its ends, which are on the surface or clear of it.
    if (depth <= 0 || (b - a).Length() < 2.0 * tolerance)
        return true;
    Point run = b - a;
    run.z = 0.0;
    const double length = run.Length();
    // An upright chord has no side to move out to.
    if (!(length > 0.0))
        return true;
    const Point m = (a + b) * 0.5;
    const double level = m.z;
    // The chord's reach into the surface, measured square to it, is at most
    // the surface's height above the chord there.
    if (!above(m, level + 0.25 * tolerance))
        return true;
    const Point across = Point(-run.y, run.x, 0.0) * (1.0 / length);
    const Point nearby = across * (0.25 * tolerance);
    if (!above(m + nearby, level) || !above(m - nearby, level))
        return true;
    // Else the surface falls below the chord within half the span on its outer
    // side. Half a span out it may have risen again past a dip, so nearer
    // points are looked at before giving up.
    const Point n = across * (0.5 * length);
    Point outside;
    if (!above(m + n, level))
        outside = m + n;
    else if (!above(m - n, level))
        outside = m - n;
    else {
        bool found = false;
        for (const double f : {0.25, 0.5, 0.75}) {
            for (const Point& p : {m + n * f, m - n * f})
                if (!found && !above(p, level)) {
                    outside = p;
                    found = true;
                }
            if (found)
                break;
        }
        if (!found)
            return false;
    }
    Point inside = m;
    for (int k = 0; k < 24 && inside.DistanceXY(outside) > 0.05 * tolerance; ++k) {
        const Point mid = (inside + outside) * 0.5;
        (above(mid, level) ? inside : outside) = mid;
    }
    outside.z = level;
    const auto half = [&](const Point& from, const Point& to) {
        if (!PushOut(above, from, to, tolerance, depth - 1, out, stuck) && stuck)
            stuck(from, to, out);
    };
    half(a, outside);
    out.push_back(outside);
    half(outside, b);
    return true;
}

} // namespace

bool PushOutSpan(const RisesAbove& above, const Point& a, const Point& b, double tolerance,
                 std::vector<Point>& out, const StuckSpan& stuck)
{
    return PushOut(above, a, b, tolerance, 6, out, stuck);
}
