#pragma once
// Stand-in for the polygon object and triangle welding of the geometry models,
// at the least the extrusion needs: the welded faces with their vertex index
// triples. Replace it with the real WeldTriangles and bvPolygonObject when the
// geometry models arrive (only ExtrudePolygons.cpp includes this file).
#include "bv/Point.h"
#include "bv/Primitives.h"

#include <array>
#include <memory>
#include <vector>

class bvPolygonObject {
public:
    int kind = 0;
    std::vector<CFace2> triangles;
    std::vector<std::array<int, 3>> indices;  // one triple per kept triangle
    std::vector<Point> vertices;              // the welded vertices, by index
};

// Welds the corners within 0.0025 (50000 buckets), drops every face two of
// whose corners weld together and keeps the others with their index triples.
std::shared_ptr<bvPolygonObject> WeldTriangles(int kind, std::vector<CFace2> faces);
