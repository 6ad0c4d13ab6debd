#include "bv/IndexedPolygonObject.h"

#include <algorithm>
#include <cmath>

#include "EdgeTable.h"
#include "RecentVertexCache.h"
#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"
#include "bv/VertexHash.h"
#include "bv/archive.h"

std::shared_ptr<bvIndexedPolygonObject> BuildIndexedPolygonObject(const std::vector<CFace2>& triangles,
                                                                  bool isAuxiliary)
{
    auto object = std::make_shared<bvIndexedPolygonObject>(isAuxiliary);
    object->indices.reserve(3 * triangles.size());
    object->normals.reserve(triangles.size());
    // The bucket count only sets the speed; indices do not depend on it.
    const int buckets = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(50000, triangles.size()), 1u << 30));
    VertexHash hash(0.0001f, buckets);
    bv::detail::RecentVertexCache cache(hash);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        int c[3];
        cache.FindOrAddCorners(triangles, i, c);
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        object->indices.insert(object->indices.end(), {uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2])});
        object->normals.emplace_back(triangles[i].normal);
    }
    object->triangleCount = static_cast<uint32_t>(object->normals.size());
    const std::vector<Point>& points = hash.GetPoints();
    object->vertexCount = static_cast<uint32_t>(points.size());
    object->vertices.reserve(3 * points.size());
    for (const Point& p : points)
        object->vertices.insert(object->vertices.end(), {float(p.x), float(p.y), float(p.z)});
    return object;
}

std::shared_ptr<bvIndexedPolygonObject> bvIndexedPolygonObject::Clone() const
{
    return std::make_shared<bvIndexedPolygonObject>(*this);
}

bool bvIndexedPolygonObject::HasSameTriangles(const bvIndexedPolygonObject& other) const
{
    return vertexCount == other.vertexCount && triangleCount == other.triangleCount && vertices == other.vertices &&
           indices == other.indices;
}

void bvIndexedPolygonObject::Release()
{
    vertices.clear();
    vertices.shrink_to_fit();
    indices.clear();
    indices.shrink_to_fit();
    normals.clear();
    normals.shrink_to_fit();
    vertexCount = 0;
    triangleCount = 0;
}

bool bvIndexedPolygonObject::Save(bv::archive_out& archive) const
{
    archive << int32_t(isAuxiliary ? 1 : 0) << vertexCount;
    for (float v : vertices)
        archive << v;
    if (!archive.good())
        return false;
    archive << triangleCount;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        archive << indices[3 * t] << indices[3 * t + 1] << indices[3 * t + 2];
        archive << normals[t].x << normals[t].y << normals[t].z;
    }
    archive.WriteCRC();
    return archive.good();
}

// Counts come from outside: storage grows with what was actually read, so a
// damaged count cannot ask for a huge allocation up front.
std::shared_ptr<bvIndexedPolygonObject> bvIndexedPolygonObject::Load(bv::archive_in& archive)
{
    constexpr uint32_t kReserveLimit = 1u << 20;
    auto object = std::make_shared<bvIndexedPolygonObject>();
    int32_t auxiliary = 0;
    uint32_t count = 0;
    archive >> auxiliary >> count;
    object->isAuxiliary = auxiliary != 0;
    if (archive.good()) {
        object->vertices.reserve(3 * std::min(count, kReserveLimit));
        for (uint32_t i = 0; i < count && archive.good(); ++i) {
            float x = 0, y = 0, z = 0;
            archive >> x >> y >> z;
            object->vertices.insert(object->vertices.end(), {x, y, z});
        }
        object->vertexCount = count;
    }
    if (archive.good()) {
        archive >> count;
        object->indices.reserve(3 * std::min(count, kReserveLimit));
        object->normals.reserve(std::min(count, kReserveLimit));
        for (uint32_t t = 0; t < count && archive.good(); ++t) {
            uint32_t i[3] = {0, 0, 0};
            Point n;
            archive >> i[0] >> i[1] >> i[2] >> n.x >> n.y >> n.z;
            object->indices.insert(object->indices.end(), {i[0], i[1], i[2]});
            object->normals.push_back(n);
        }
        object->triangleCount = count;
    }
    const bool checksum = archive.good() && archive.CheckCRC();
    if (!archive.good() || !checksum)
        return nullptr;
    // Every index must name a vertex, or later reads would run past the array.
    for (uint32_t i : object->indices)
        if (i >= object->vertexCount)
            return nullptr;
    return object;
}

CFace2 bvIndexedPolygonObject::GetTriangle(int i) const
{
    const std::size_t t = static_cast<std::size_t>(i);
    CFace2 face;
    face.v[0] = VertexAt(indices[3 * t]);
    face.v[1] = VertexAt(indices[3 * t + 1]);
    face.v[2] = VertexAt(indices[3 * t + 2]);
    face.normal = Pointf(normals[t]);
    return face;
}

bool bvIndexedPolygonObject::GetVertex(int i, Pointf& out) const
{
    if (i < 0 || static_cast<uint32_t>(i) >= vertexCount)
        return false;
    out = VertexAt(static_cast<uint32_t>(i));
    return true;
}

BoundingBox bvIndexedPolygonObject::GetBounds(const CoordFrame& frame) const
{
    BoundingBox box;
    for (uint32_t i : indices)
        box.Extend(frame.InverseTransform(Point(VertexAt(i))));
    return box;
}

bool bvIndexedPolygonObject::GetExtents(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                                        double& maxZ) const
{
    const BoundingBox box = GetBounds(CoordFrame());
    if (!box.IsValid())
        return false;
    minX = box.min.x;
    minY = box.min.y;
    minZ = box.min.z;
    maxX = box.max.x;
    maxY = box.max.y;
    maxZ = box.max.z;
    return true;
}

uint32_t bvIndexedPolygonObject::Transform(const CoordFrame& frame, bool forward)
{
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Point p(VertexAt(i));
        const Point q = forward ? frame.Transform(p) : frame.InverseTransform(p);
        vertices[3 * i] = float(q.x);
        vertices[3 * i + 1] = float(q.y);
        vertices[3 * i + 2] = float(q.z);
    }
    return vertexCount;
}

uint32_t bvIndexedPolygonObject::Scale(float sx, float sy, float sz)
{
    for (uint32_t i = 0; i < vertexCount; ++i) {
        vertices[3 * i] *= sx;
        vertices[3 * i + 1] *= sy;
        vertices[3 * i + 2] *= sz;
    }
    return vertexCount;
}

uint32_t bvIndexedPolygonObject::RotateAbout(const Point& axis, double degrees)
{
    CoordFrame frame;
    frame.SetRotation(axis, M_PI * degrees / 180.0);
    return Transform(frame, true);
}

uint32_t bvIndexedPolygonObject::RotateX(double degrees) { return RotateAbout(Point(1, 0, 0), degrees); }
uint32_t bvIndexedPolygonObject::RotateY(double degrees) { return RotateAbout(Point(0, 1, 0), degrees); }
uint32_t bvIndexedPolygonObject::RotateZ(double degrees) { return RotateAbout(Point(0, 0, 1), degrees); }

uint32_t bvIndexedPolygonObject::Translate(double dx, double dy, double dz)
{
    CoordFrame frame;
    frame.SetOrigin(Point(dx, dy, dz));
    return Transform(frame, true);
}

uint32_t bvIndexedPolygonObject::GetVertexNormals(std::vector<VertexNormal>& out) const
{
    out.clear();
    out.reserve(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        out.push_back({VertexAt(i), Pointf(1, 0, 0)});
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const Pointf n(normals[t]);
        for (int k = 0; k < 3; ++k) {
            VertexNormal& record = out[indices[3 * t + k]];
            if (std::fabs(n.z) > std::fabs(record.normal.z))
                record.normal = n;
        }
    }
    return triangleCount;
}

void bvIndexedPolygonObject::GetEdges(std::vector<IndexedEdge>& out) const
{
    out.clear();
    std::vector<bv::detail::Triple> triples(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        triples[t] = {{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]}};
    const bv::detail::EdgeTable table(triples, vertexCount);
    table.ForEachEdge([&](bv::detail::EdgeKey key, const std::vector<uint32_t>& tris) {
        Pointf normal(normals[tris.front()]);
        for (uint32_t t : tris) {
            const Pointf n(normals[t]);
            if (std::fabs(n.z) > std::fabs(normal.z))
                normal = n;
        }
        out.push_back({VertexAt(key.a), VertexAt(key.b), normal});
    });
}

uint32_t bvIndexedPolygonObject::Visit(bvTriangleVisitor& visitor) const
{
    for (uint32_t t = 0; t < triangleCount; ++t)
        visitor.Triangle(Point(VertexAt(indices[3 * t])), Point(VertexAt(indices[3 * t + 1])),
                         Point(VertexAt(indices[3 * t + 2])), normals[t]);
    return triangleCount;
}

int32_t bvIndexedPolygonObject::GetMemorySize() const
{
    return static_cast<int32_t>(12 * std::size_t(vertexCount) + 36 * std::size_t(triangleCount) + sizeof(*this));
}
