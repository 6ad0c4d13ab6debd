#pragma once
// The plain sweep triangulation the fast one replaced: every insertion tests
// every open triangle. Kept as the oracle the fast triangulation is compared with.
#include "bv/triangulate.h"

namespace reference {

int Triangulate(std::vector<Point>& points, std::vector<DelaunayTriangle>& triangles, int& count,
                std::vector<DelaunayEdge>* edges = nullptr);

} // namespace reference
