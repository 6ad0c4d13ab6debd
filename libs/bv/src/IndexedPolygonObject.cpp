#include "bv/IndexedPolygonObject.h"

#include <algorithm>
#include <cmath>

#include "CornerWeld.h"
#include "EdgeTable.h"
#include "ParallelPieces.h"
#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"
#include "bv/archive.h"

namespace {

constexpr std::size_t kTrianglesPerPiece = std::size_t(1) << 15;

bool Collapsed(const int32_t* c) { return c[0] == c[1] || c[1] == c[2] || c[0] == c[2]; }

} // namespace

std::shared_ptr<bvIndexedPolygonObject> BuildIndexedPolygonObject(const std::vector<CFace2>& triangles,
                                                                  bool isAuxiliary)
{
    using bv::detail::RunPieces;
    auto object = std::make_shared<bvIndexedPolygonObject>(isAuxiliary);
    bv::detail::WeldedCorners welded = bv::detail::WeldCorners(triangles, 0.0001f);
    // Triangles that collapse to an edge or a point are dropped; each piece
    // counts the ones it keeps first, which places them in the lists.
    const int pieces = bv::detail::PieceCount(triangles.size(), kTrianglesPerPiece);
    const auto range = [&](int piece) {
        const std::size_t t0 = static_cast<std::size_t>(piece) * kTrianglesPerPiece;
        return std::pair{t0, std::min(triangles.size(), t0 + kTrianglesPerPiece)};
    };
    std::vector<std::size_t> start(static_cast<std::size_t>(pieces) + 1, 0);
    RunPieces(pieces, [&](int piece) {
        const auto [t0, t1] = range(piece);
        std::size_t kept = 0;
        for (std::size_t t = t0; t < t1; ++t)
            kept += !Collapsed(&welded.vertexOf[3 * t]);
        start[static_cast<std::size_t>(piece) + 1] = kept;
    });
    for (std::size_t p = 0; p < static_cast<std::size_t>(pieces); ++p)
        start[p + 1] += start[p];
    object->indices.resize(3 * start.back());
    object->normals.resize(start.back());
    RunPieces(pieces, [&](int piece) {
        const auto [t0, t1] = range(piece);
        std::size_t k = start[static_cast<std::size_t>(piece)];
        for (std::size_t t = t0; t < t1; ++t) {
            const int32_t* c = &welded.vertexOf[3 * t];
            if (Collapsed(c))
                continue;
            for (int j = 0; j < 3; ++j)
                object->indices[3 * k + j] = static_cast<uint32_t>(c[j]);
            object->normals[k++] = Point(triangles[t].normal);
        }
    });
    welded.vertexOf = {};
    object->triangleCount = static_cast<uint32_t>(object->normals.size());
    object->vertexCount = static_cast<uint32_t>(welded.points.size());
    object->vertices.resize(3 * welded.points.size());
    for (std::size_t i = 0; i < welded.points.size(); ++i) {
        const Point& p = welded.points[i];
        object->vertices[3 * i] = float(p.x);
        object->vertices[3 * i + 1] = float(p.y);
        object->vertices[3 * i + 2] = float(p.z);
    }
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
    // Each corner in use once, the frame's inverse found once: a model of a
    // million triangles names each vertex about six times.
    std::vector<char> used(vertexCount, 0);
    for (uint32_t i : indices)
        used[i] = 1;
    const Matrix3x3 inverse = frame.GetAxes().Inverse(0.0);
    BoundingBox box;
    for (uint32_t v = 0; v < vertexCount; ++v)
        if (used[v])
            box.Extend(MultiplyRowVector(Point(VertexAt(v)) - frame.GetOrigin(), inverse));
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

void bvIndexedPolygonObject::GetEdges(IndexedEdgeList& out) const
{
    out.clear();
    std::vector<bv::detail::Triple, bv::FirstTouchAllocator<bv::detail::Triple>> triples(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        triples[t] = {{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]}};
    const bv::detail::EdgeTable table(triples, vertexCount);
    triples = {};
    // Each piece of vertices writes its edges into its own stretch of the
    // list, found by counting first, so the list is the one a single pass
    // in key order would make.
    const int pieces = bv::detail::PieceCount(vertexCount, bv::detail::EdgeTable::kVerticesPerPiece);
    std::vector<std::size_t> start(static_cast<std::size_t>(pieces) + 1, 0);
    bv::detail::RunPieces(pieces, [&](int piece) {
        const auto [v0, v1] = table.PieceRange(piece);
        start[static_cast<std::size_t>(piece) + 1] = table.CountEdges(v0, v1);
    });
    for (std::size_t p = 0; p < static_cast<std::size_t>(pieces); ++p)
        start[p + 1] += start[p];
    out.resize(start.back());
    bv::detail::RunPieces(pieces, [&](int piece) {
        const auto [v0, v1] = table.PieceRange(piece);
        std::size_t k = start[static_cast<std::size_t>(piece)];
        table.ForEachEdge(v0, v1, [&](bv::detail::EdgeKey key, const std::vector<uint32_t>& tris) {
            Pointf normal(normals[tris.front()]);
            for (uint32_t t : tris) {
                const Pointf n(normals[t]);
                if (std::fabs(n.z) > std::fabs(normal.z))
                    normal = n;
            }
            out[k++] = {VertexAt(key.a), VertexAt(key.b), normal};
        });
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
