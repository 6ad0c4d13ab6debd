#pragma once
// Flat horizontal regions of a polygon model: the corners of all triangles
// welded to a 0.001 mm grid, each vertex knowing its triangles, and regions
// grown from seed vertices over triangles whose normal lies within 0.01 degree
// of the Z axis. A region is kept when its triangles cover at least 0.1 mm^2.

#include <vector>

#include "bv/Point.h"

class CPolygonModel2;

struct FeatureTriangle {
    int corners[3] = {0, 0, 0};
    Point normal;
    int visited = 0;
    int region = -1;
    double area = 0.0;
};

struct FeatureVertex {
    Point position;
    std::vector<int> triangles;
    int visited = 0;
    int spare = 0;
};

struct FeatureRegion {
    std::vector<int> triangles;
    int code = -1;
    double area = 0.0;
};

class FeatureAnalysis {
public:
    static constexpr double kWeldTolerance = 0.001;
    static constexpr int kWeldBuckets = 500;
    static constexpr double kMinimumArea = 0.1;
    // The cosine of 0.01 degree, with pi taken as 3.14159.
    static double OrientationLimit();
    // The normal lies within the limit's angle of the Z axis, up or down.
    static bool IsHorizontal(const Point& normal, double limit);

    // Welds every triangle of every object, in order, and fills each vertex's
    // triangle list and each triangle's area.
    void Build(const CPolygonModel2& model);
    // Grows from the corners of every horizontal triangle not yet in a region.
    void FindRegions();
    // Clears the marks the previous growth set.
    void ResetVisited();
    // True when a region was stored. Triangles already in a region are not
    // taken again, so each flat patch is stored once.
    bool GrowRegion(int seed, double limit, double minimumArea);

    std::vector<FeatureTriangle> triangles;
    std::vector<FeatureVertex> vertices;
    std::vector<FeatureRegion> regions;

private:
    std::vector<int> visitedTriangles;
    std::vector<int> visitedVertices;
};
