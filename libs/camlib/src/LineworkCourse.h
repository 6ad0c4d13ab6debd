#pragma once
// The geometry of a course of line-work: where a point falls along a
// segment, the way an edge leaves its node, whether two courses between the
// same nodes are one, and the area a ring encloses.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "bv/Polyline.h"

namespace linework {

// The nearest point of segment ab to p, as a fraction along it.
inline double FractionAlong(const Point& a, const Point& b, const Point& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (!(len2 > 0))
        return 0;
    return std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
}

inline Point AtFraction(const Point& a, const Point& b, double t)
{
    return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// The direction an edge leaves its first point in: towards its first point
// that differs from it.
template <class It>
double LeavingAngle(It begin, It end)
{
    const Point& from = *begin;
    for (It it = std::next(begin); it != end; ++it)
        if (!(it->x == from.x && it->y == from.y))
            return std::atan2(it->y - from.y, it->x - from.x);
    return 0;
}

// Whether the points of one course between two nodes, in their order, each
// lie within the tolerance of the other course, met in its order: the other
// is walked once, so the test takes the time of both courses' points. The
// ends are the nodes' and pass.
template <class It, class Jt>
bool FollowsCourse(It from, It fromEnd, Jt to, Jt toEnd, double tol)
{
    if (std::distance(from, fromEnd) < 3)
        return true;
    Jt next = std::next(to);
    if (next == toEnd)
        return false;
    for (++from, --fromEnd; from != fromEnd; ++from) {
        const Point& p = *from;
        while (AtFraction(*to, *next, FractionAlong(*to, *next, p)).DistanceXYSquared(p) >= tol * tol) {
            to = next;
            if (++next == toEnd)
                return false;
        }
    }
    return true;
}

inline double TwiceSignedArea(const std::vector<Point>& ring)
{
    double twice = 0;
    if (ring.empty())
        return 0;
    const Point& o = ring.front();
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        twice += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
    return twice;
}

}  // namespace linework
