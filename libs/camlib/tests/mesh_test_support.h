#pragma once
// Meshes for the grid and net tests, fed straight into a bucket grid.

#include <cmath>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"
#include "cl_test_support.h"

namespace cltest {

// Upper hemisphere of radius r about the origin whose seam and pole share
// exactly the same corners.
inline std::vector<Tri> MakeClosedHemisphere(double r, int rings, int sectors)
{
    auto at = [&](int i, int j) {
        if (i == 0)
            return Point(0, 0, r);
        const double phi = 0.5 * M_PI * i / rings;
        const double theta = 2.0 * M_PI * (j % sectors) / sectors;
        return Point(r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta), r * std::cos(phi));
    };
    std::vector<Tri> tris;
    for (int j = 0; j < sectors; ++j)
        tris.push_back({at(0, j), at(1, j), at(1, j + 1)});
    for (int i = 1; i < rings; ++i) {
        for (int j = 0; j < sectors; ++j) {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return tris;
}

// A closed box from (x0, y0, z0) to (x1, y1, z1) on a floor at z0 reaching 5 beyond it.
inline std::vector<Tri> MakeBoxOnFloor(double x0, double y0, double x1, double y1, double z0, double z1)
{
    std::vector<Tri> t;
    auto quad = [&](Point a, Point b, Point c, Point d) {
        t.push_back({a, b, c});
        t.push_back({a, c, d});
    };
    quad({x0 - 5, y0 - 5, z0}, {x1 + 5, y0 - 5, z0}, {x1 + 5, y1 + 5, z0}, {x0 - 5, y1 + 5, z0});
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
    quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});
    quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});
    return t;
}

inline std::shared_ptr<bv::cl_geometry> MakeGrid(const std::vector<Tri>& tris, double toolSize, int flag = 0)
{
    BoundingBox box;
    for (const Tri& t : tris) {
        box.Extend(t.a);
        box.Extend(t.b);
        box.Extend(t.c);
    }
    auto g = bv::cl_geometry::Create(box, static_cast<int>(tris.size()), 1e-6, toolSize, false);
    for (const Tri& t : tris)
        g->AddTriangle(t.a, t.b, t.c, flag);
    g->Build(bv::progress::Create());
    return g;
}

} // namespace cltest
