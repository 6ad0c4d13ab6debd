#pragma once
// The compact welded form of one mesh object: distinct corners stored once as
// floats, each triangle as three vertex indices and the normal of its source
// triangle. The machining target keeps its parts in this form.
#include <cstdint>
#include <memory>
#include <vector>

#include "bv/FirstTouchAllocator.h"
#include "bv/Point.h"

struct CFace2;
struct CoordFrame;
struct BoundingBox;

namespace bv {
class archive_out;
class archive_in;
} // namespace bv

struct VertexNormal {
    Pointf position;
    Pointf normal;
};
using VertexNormalList = std::vector<VertexNormal, bv::FirstTouchAllocator<VertexNormal>>;

// start is the vertex with the smaller index, end the one with the larger.
struct IndexedEdge {
    Pointf start;
    Pointf end;
    Pointf normal;
};
using IndexedEdgeList = std::vector<IndexedEdge, bv::FirstTouchAllocator<IndexedEdge>>;

class bvTriangleVisitor {
public:
    virtual ~bvTriangleVisitor() = default;
    virtual void Triangle(const Point& p0, const Point& p1, const Point& p2, const Point& normal) = 0;
};

class bvIndexedPolygonObject {
public:
    bvIndexedPolygonObject() = default;
    explicit bvIndexedPolygonObject(bool auxiliary) : isAuxiliary(auxiliary) {}
    virtual ~bvIndexedPolygonObject() = default;

    std::shared_ptr<bvIndexedPolygonObject> Clone() const;
    bool Save(bv::archive_out& archive) const;
    // The object of an archive written by Save; null when the archive ends
    // early or its checksum does not match.
    static std::shared_ptr<bvIndexedPolygonObject> Load(bv::archive_in& archive);

    uint32_t GetTriangleCount() const { return triangleCount; }
    uint32_t GetVertexCount() const { return vertexCount; }
    bool IsAuxiliary() const { return isAuxiliary; }
    // i must be below the triangle count.
    CFace2 GetTriangle(int i) const;
    bool GetVertex(int i, Pointf& out) const;
    // Box of every corner of every triangle seen in the frame; unused
    // vertices do not count.
    BoundingBox GetBounds(const CoordFrame& frame) const;
    bool GetExtents(double& minX, double& minY, double& minZ, double& maxX, double& maxY, double& maxZ) const;

    // These move the vertices only: the stored normals stay as they are.
    uint32_t Transform(const CoordFrame& frame, bool forward);
    uint32_t Scale(float sx, float sy, float sz);
    uint32_t RotateX(double degrees);
    uint32_t RotateY(double degrees);
    uint32_t RotateZ(double degrees);
    uint32_t Translate(double dx, double dy, double dz);

    // Each vertex with the normal of largest |z| among its triangles, (1, 0, 0) when all are 0.
    uint32_t GetVertexNormals(VertexNormalList& out) const;
    // Each distinct edge once, ordered by (smaller index, larger index), with the
    // normal of largest |z| among its triangles.
    void GetEdges(IndexedEdgeList& out) const;
    uint32_t Visit(bvTriangleVisitor& visitor) const;
    int32_t GetMemorySize() const;
    void Release();
    // The same corners, exactly, joined into the same triangles in the same
    // order; the normals and the auxiliary flag do not count.
    bool HasSameTriangles(const bvIndexedPolygonObject& other) const;

    friend std::shared_ptr<bvIndexedPolygonObject> BuildIndexedPolygonObject(const std::vector<CFace2>& triangles,
                                                                              bool isAuxiliary);

private:
    Pointf VertexAt(uint32_t i) const { return Pointf(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]); }
    uint32_t RotateAbout(const Point& axis, double degrees);

    bool isAuxiliary = false;
    uint32_t vertexCount = 0;
    // A million triangles fill tens of megabytes, copied whole with the object.
    template <class T>
    using list_t = std::vector<T, bv::FirstTouchAllocator<T>>;
    list_t<float> vertices;    // x, y, z per vertex
    uint32_t triangleCount = 0;
    list_t<uint32_t> indices;  // three per triangle
    list_t<Point> normals;     // one per triangle
};

// Welds corners that are one at the precision of their own floats (as a mesh
// file's weld does, at any scale) and drops the triangles that collapse; every
// corner seen stays a vertex.
std::shared_ptr<bvIndexedPolygonObject> BuildIndexedPolygonObject(const std::vector<CFace2>& triangles,
                                                                  bool isAuxiliary);
