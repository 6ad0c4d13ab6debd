#pragma once
// Small meshes made in code for the model tests.
#include <cmath>
#include <vector>

#include "bv/Point.h"
#include "bv/Primitives.h"

// A closed box of 12 triangles with outward normals and matching corner order.
inline std::vector<CFace2> BoxMesh(const Point& lo, const Point& hi)
{
    const Point c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each side as four corners counter-clockwise seen from outside, with its normal.
    const int sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    const Point normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    std::vector<CFace2> faces;
    for (int s = 0; s < 6; ++s) {
        const int* q = sides[s];
        faces.emplace_back(c[q[0]], c[q[1]], c[q[2]], normals[s]);
        faces.emplace_back(c[q[0]], c[q[2]], c[q[3]], normals[s]);
    }
    return faces;
}

// A flat rectangle of two upward triangles at height z.
inline std::vector<CFace2> RectangleMesh(double x0, double y0, double x1, double y1, double z)
{
    const Point up(0, 0, 1);
    return {CFace2(Point(x0, y0, z), Point(x1, y0, z), Point(x1, y1, z), up),
            CFace2(Point(x0, y0, z), Point(x1, y1, z), Point(x0, y1, z), up)};
}

// A wavy surface of two faces a cell, its heights of every decimal: a real
// mesh's text, which deflates far less than copies of one face.
inline std::vector<CFace2> WavyMesh(int cells)
{
    std::vector<CFace2> faces;
    const auto at = [](int i, int j) {
        return Point(i * 0.2, j * 0.2, 5 + 2 * std::sin(i * 0.05) * std::cos(j * 0.07));
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), Point(0, 0, 1));
            faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), Point(0, 0, 1));
        }
    return faces;
}
