#pragma once
// Small rasters and mesh measures shared by the cut-simulation tests.

#include <cmath>
#include <vector>

#include "camlib/CutSimulation.h"

// A square raster of n cells of the given size from (0, 0), z from bottom to top.
inline CutSimulation MakeSimulation(int n, double cell, double top = 0.0, double bottom = -10.0)
{
    CutSimulation sim;
    sim.Init(n, n, cell, top, bottom, Point2d(0, 0));
    return sim;
}

// A wall stands upright: its triangle has no extent seen from above.
inline bool IsWall(const tri& t)
{
    const double cross = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
    return std::fabs(cross) < 1e-9;
}

// Twice the signed area seen from above: negative for clockwise triangles.
inline double SignedAreaXY(const tri& t)
{
    return (static_cast<double>(t.b.x) - t.a.x) * (static_cast<double>(t.c.y) - t.a.y) -
           (static_cast<double>(t.b.y) - t.a.y) * (static_cast<double>(t.c.x) - t.a.x);
}

inline int CountWalls(const std::vector<tri>& mesh)
{
    int n = 0;
    for (const tri& t : mesh)
        n += IsWall(t);
    return n;
}
