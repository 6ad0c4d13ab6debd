#pragma once
// The plain sweep triangulation the fast one replaced: every insertion tests
// every open triangle. Kept as the oracle the fast triangulation is compared with.
#include "bv/triangulate.h"

namespace reference {

int Triangulate(std::vector<Point>& points, std::vector<DelaunayTriangle>& triangles, int& count,
                std::vector<DelaunayEdge>* edges = nullptr);

} // namespace reference

// Twice the signed area of the triangle abc: positive when it turns left.
inline double Orient(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
