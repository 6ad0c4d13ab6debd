/*
 * Finds connected patches of horizontal triangles in a polygon model. Build comes first: it welds
 * the corners of all faces into shared vertices and lists at each vertex the triangles that meet
 * there. FindRegions then seeds GrowRegion from the corners of each horizontal triangle not yet in
 * a region, and growth spreads from vertex to triangle to vertex. The region number stored in a
 * triangle keeps it from being taken twice.
 */
#include "commands/FeatureAnalysis.h"

#include <cmath>

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/VertexHash.h"

// The cosine of a hundredth of a degree, about 0.999999985, so a normal may lean only that far
// from the z axis. IsHorizontal compares the absolute z part, which lets faces looking up and
// faces looking down both pass.
double FeatureAnalysis::OrientationLimit() { return std::cos(0.01 * 3.14159 / 180.0); }

bool FeatureAnalysis::IsHorizontal(const Point& normal, double limit)
{
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A degenerate normal has no direction and never counts as horizontal.
    return length > 0.0 && std::abs(normal.z) / length >= limit;
}

void FeatureAnalysis::Build(const CPolygonModel2& model)
{
    VertexHash weld(kWeldTolerance, kWeldBuckets);
    triangles.clear();
    vertices.clear();
    regions.clear();
    for (const auto& object : model.GetObjects())
        for (const CFace2& face : object->Triangles()) {
            FeatureTriangle t;
            t.normal = Point(face.normal);
            for (int k = 0; k < 3; ++k)
                t.corners[k] = weld.FindOrAdd(Point(face.v[k]));
            const Point a(face.v[0]), b(face.v[1]), c(face.v[2]);
            const Point u = b - a, v = c - a;
            const Point cross(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            // Half the length of the cross product of two edges, taken from the face's own corners
            // and not the welded ones.
            t.area = 0.5 * std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
            triangles.push_back(t);
        }
    const auto& keys = weld.GetKeys();
    vertices.resize(keys.size());
    // The keys count in steps of the weld tolerance, so a vertex lies at its key's grid position,
    // which can differ slightly from the corners welded into it.
    for (std::size_t i = 0; i < keys.size(); ++i)
        vertices[i].position = Point(keys[i].x * kWeldTolerance, keys[i].y * kWeldTolerance,
                                     keys[i].z * kWeldTolerance);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int corner : triangles[t].corners) {
            // Triangles are added in rising order, so a repeat of this one can only be the last
            // entry and looking at the back is enough.
            auto& list = vertices[static_cast<std::size_t>(corner)].triangles;
            // A triangle welded flat onto one vertex twice is listed there once.
            if (list.empty() || list.back() != static_cast<int>(t))
                list.push_back(static_cast<int>(t));
        }
}

void FeatureAnalysis::ResetVisited()
{
    // Only the entries noted during the last growth are cleared, which keeps many small growths on
    // a large model from each sweeping all of it.
    for (int t : visitedTriangles)
        triangles[static_cast<std::size_t>(t)].visited = 0;
    for (int v : visitedVertices)
        vertices[static_cast<std::size_t>(v)].visited = 0;
    visitedTriangles.clear();
    visitedVertices.clear();
}

bool FeatureAnalysis::GrowRegion(int seed, double limit, double minimumArea)
{
    ResetVisited();
    if (seed < 0 || seed >= static_cast<int>(vertices.size()))
        return false;
    std::vector<int> stack{seed};
    std::vector<int> grown;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        FeatureVertex& vertex = vertices[static_cast<std::size_t>(v)];
        // A vertex can be pushed by several triangles before its turn comes; the later copies are
        // dropped here.
        if (vertex.visited)
            continue;
        vertex.visited = 1;
        visitedVertices.push_back(v);
        for (int t : vertex.triangles) {
            FeatureTriangle& triangle = triangles[static_cast<std::size_t>(t)];
            // Steeper triangles stop the growth, and so do those already in a region. Sharing a
            // single vertex is enough to be joined; no common edge is needed.
            if (triangle.visited || triangle.region >= 0 || !IsHorizontal(triangle.normal, limit))
                continue;
            triangle.visited = 1;
            visitedTriangles.push_back(t);
            grown.push_back(t);
            for (int corner : triangle.corners)
                if (!vertices[static_cast<std::size_t>(corner)].visited)
                    stack.push_back(corner);
        }
    }
    double area = 0.0;
    for (int t : grown)
        area += triangles[static_cast<std::size_t>(t)].area;
    // A patch that is too small gets no region number, so its triangles stay open to growth from
    // another seed.
    if (area < minimumArea)
        return false;
    // Taken before the push, so it is the index the new region will have.
    const int index = static_cast<int>(regions.size());
    regions.push_back({grown, 0, area});
    for (int t : grown)
        triangles[static_cast<std::size_t>(t)].region = index;
    return true;
}

void FeatureAnalysis::FindRegions()
{
    const double limit = OrientationLimit();
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        // Triangles numbered by an earlier growth are skipped, so a large flat face is not grown
        // again from each of its triangles.
        if (triangles[t].region != -1 || !IsHorizontal(triangles[t].normal, limit))
            continue;
        const int corners[3] = {triangles[t].corners[0], triangles[t].corners[1], triangles[t].corners[2]};
        for (int corner : corners)
            GrowRegion(corner, limit, kMinimumArea);
    }
}
