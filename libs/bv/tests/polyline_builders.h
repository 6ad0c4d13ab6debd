#pragma once
// Small polylines that several tests build their cases from.

#include <initializer_list>
#include <utility>
#include <vector>

#include "bv/Polyline.h"

inline CPolyline Make(std::initializer_list<Point> pts)
{
    CPolyline p;
    for (const Point& q : pts)
        p.Add(q);
    return p;
}

// The axis-aligned rectangle at height z, counter-clockwise unless ccw is false.
inline CPolyline Rect(double x0, double y0, double x1, double y1, double z = 0, bool ccw = true)
{
    CPolyline p;
    std::vector<Point> pts{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    if (!ccw)
        std::swap(pts[1], pts[3]);
    for (const Point& q : pts)
        p.Add(q);
    return p;
}
