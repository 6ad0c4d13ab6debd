#pragma once
// Small meshes for the mesh tests, as free triangles and as indexed form.
#include <random>
#include <vector>

#include "bv/Point.h"
#include "bv/Primitives.h"

namespace fixtures {

// A face whose normal follows its corner order.
inline CFace2 Face(const Point& a, const Point& b, const Point& c)
{
    Point n = (a - c).Cross(b - c);
    n.Normalize();
    return CFace2(a, b, c, n);
}

inline std::vector<CFace2> Triangle() { return {Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}; }

inline std::vector<CFace2> FlatSquare(double z = 0)
{
    return {Face({0, 0, z}, {1, 0, z}, {1, 1, z}), Face({0, 0, z}, {1, 1, z}, {0, 1, z})};
}

struct Indexed {
    std::vector<Point> vertices;
    std::vector<IndexedFace> faces;
};

// The closed unit box of 12 outward triangles.
inline Indexed BoxIndexed(double size = 1)
{
    Indexed m;
    for (int i = 0; i < 8; ++i)
        m.vertices.emplace_back((i & 1) * size, ((i >> 1) & 1) * size, ((i >> 2) & 1) * size);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.emplace_back(q[0], q[1], q[2]);
        m.faces.emplace_back(q[0], q[2], q[3]);
    }
    return m;
}

inline std::vector<CFace2> Faces(const Indexed& m)
{
    std::vector<CFace2> faces;
    for (const IndexedFace& f : m.faces)
        faces.push_back(Face(m.vertices[f.i0], m.vertices[f.i1], m.vertices[f.i2]));
    return faces;
}

// A height field of n x n cells, two triangles a cell, with random heights
// from a fixed seed (amplitude 0 gives a flat sheet).
inline Indexed Terrain(int n, double amplitude, unsigned seed = 7)
{
    Indexed m;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> height(0.0, amplitude);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            m.vertices.emplace_back(x, y, amplitude > 0 ? height(random) : 0.0);
    const auto at = [n](int x, int y) { return y * (n + 1) + x; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            m.faces.emplace_back(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            m.faces.emplace_back(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
    return m;
}

} // namespace fixtures
