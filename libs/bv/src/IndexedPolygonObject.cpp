/*
 * Keeps a triangle mesh as flat lists, three floats to a vertex, three indices and one normal to a
 * triangle, with vertexCount and triangleCount beside them. BuildIndexedPolygonObject and Load
 * fill the lists and set the counts; the loops elsewhere run to those counts, so code that resizes
 * a list must change its count as well. Building, vertex normals and edges are split into pieces
 * handed to RunPieces: a piece writes a stretch of its own or goes through atomic slots, so the
 * result does not depend on which piece runs first. Transforms rewrite the vertex list in place,
 * and queries build faces, edges and bounds from the lists on demand.
 */
#include "bv/IndexedPolygonObject.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

#include "CornerWeld.h"
#include "EdgeTable.h"
#include "ParallelPieces.h"
#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"
#include "bv/archive.h"

namespace {

constexpr std::size_t kTrianglesPerPiece = std::size_t(1) << 15;
constexpr std::size_t kVerticesPerPiece = std::size_t(1) << 15;

bool Collapsed(const int32_t* c) { return c[0] == c[1] || c[1] == c[2] || c[0] == c[2]; }

// The items of one piece of `per` items out of `count`.
std::pair<std::size_t, std::size_t> PieceItems(int piece, std::size_t per, std::size_t count)
{
    // With 70000 items at 32768 to a piece, piece 2 gets 65536 up to but not including 70000; the
    // min cuts the last piece short.
    const std::size_t first = static_cast<std::size_t>(piece) * per;
    return {first, std::min(count, first + per)};
}

} // namespace

// Kept triangles stay in input order, and their normals are taken from the faces, not worked out
// again from the corners. The welded points go over whole, even those that no kept triangle names.
std::shared_ptr<bvIndexedPolygonObject> BuildIndexedPolygonObject(const std::vector<CFace2>& triangles,
                                                                  bool isAuxiliary)
{
    using bv::detail::RunPieces;
    auto object = std::make_shared<bvIndexedPolygonObject>(isAuxiliary);
    bv::detail::WeldedCorners welded = bv::detail::WeldCorners(triangles);
    // Triangles that collapse to an edge or a point are dropped; each piece
    // counts the ones it keeps first, which places them in the lists.
    const int pieces = bv::detail::PieceCount(triangles.size(), kTrianglesPerPiece);
    const auto range = [&](int piece) { return PieceItems(piece, kTrianglesPerPiece, triangles.size()); };
    // Slot 0 stays 0 and piece p stores its count in slot p + 1. After the running sum, start[p]
    // is where piece p begins to write and the last slot is the total: counts of 5, 0 and 3 become
    // 0, 5, 5, 8, so piece 2 begins at triangle 5 of 8.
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
            // Collapsed has to decide here just as it did in the counting pass; if the two
            // differed, a piece would run into its neighbour's stretch or leave a gap.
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
    RunPieces(bv::detail::PieceCount(welded.points.size(), kVerticesPerPiece), [&](int piece) {
        const auto [v0, v1] = PieceItems(piece, kVerticesPerPiece, welded.points.size());
        for (std::size_t i = v0; i < v1; ++i) {
            const Point& p = welded.points[i];
            object->vertices[3 * i] = float(p.x);
            object->vertices[3 * i + 1] = float(p.y);
            object->vertices[3 * i + 2] = float(p.z);
        }
    });
    return object;
}

std::shared_ptr<bvIndexedPolygonObject> bvIndexedPolygonObject::Clone() const
{
    return std::make_shared<bvIndexedPolygonObject>(*this);
}

// Compares stored form, not shape: the same surface with its vertices or triangles in another
// order counts as different, and floats must match exactly. Normals and isAuxiliary take no part.
// The counts come first, so meshes of different size are told apart without walking the lists.
bool bvIndexedPolygonObject::HasSameTriangles(const bvIndexedPolygonObject& other) const
{
    return vertexCount == other.vertexCount && triangleCount == other.triangleCount && vertices == other.vertices &&
           indices == other.indices;
}

void bvIndexedPolygonObject::Release()
{
    // clear alone keeps the capacity, so shrink_to_fit follows to ask for the memory back. The
    // counts go to 0 with the lists, which leaves an empty mesh that the loops below pass over.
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
    // Load reads in this same order: flag, vertex count, coordinates, triangle count, then three
    // indices and a normal per triangle, and the checksum last. A change to one has to be made in
    // both.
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
    // Caps the reserve at 1048576 items, whatever the count says; larger meshes still load, with
    // the lists growing as items arrive. The cap also keeps 3 * count within 32 bits.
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
        // If the loop stopped early on a read error, this count is larger than the list, but the
        // object is then dropped at the check after the checksum and does not reach the caller.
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
    // The checksum is read only when the data before it came through, since after a failed read
    // the archive is no longer at the checksum's place.
    const bool checksum = archive.good() && archive.CheckCRC();
    if (!archive.good() || !checksum)
        return nullptr;
    // Every index must name a vertex, or later reads would run past the array.
    for (uint32_t i : object->indices)
        if (i >= object->vertexCount)
            return nullptr;
    return object;
}

// The caller must keep i from 0 to triangleCount - 1, as the index goes straight into the lists;
// GetVertex, by contrast, tests its index and leaves `out` alone when it is out of range.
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
    // The corner is taken relative to the frame's origin and multiplied as a row vector by the
    // inverse axes, which gives its coordinates in that frame. The box is therefore aligned with
    // the frame, not with the world.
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
    // A default frame gives the extents in the mesh's own coordinates. A mesh without triangles
    // uses no vertex, so the box is not extended; when the box is not valid, the six outputs keep
    // their old values.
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

// Works in double and rounds back to float for each vertex, so repeated calls add up rounding.
// Forward applies the frame and otherwise its inverse is applied. The vertex count is returned.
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
    // SetRotation is given radians: 90 degrees becomes M_PI / 2.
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

uint32_t bvIndexedPolygonObject::GetVertexNormals(VertexNormalList& out) const
{
    using bv::detail::PieceCount;
    using bv::detail::RunPieces;
    // One pass in triangle order keeps, for each vertex, the first normal of
    // the largest |z| above 0. On the workers each corner offers its
    // triangle's |z| as the high half of a key and the triangle's distance
    // from the end of the list as the low half: the largest key a vertex is
    // offered names that same triangle, whichever worker offered it first.
    std::vector<uint64_t, bv::FirstTouchAllocator<uint64_t>> best(vertexCount);
    RunPieces(PieceCount(triangleCount, kTrianglesPerPiece), [&](int piece) {
        const auto [t0, t1] = PieceItems(piece, kTrianglesPerPiece, triangleCount);
        for (std::size_t t = t0; t < t1; ++t) {
            // Taken from the float form of the normal, because the key has 32 bits for it. The
            // negated test below also turns away NaN, which would otherwise spoil the key order.
            const float z = std::fabs(Pointf(normals[t]).z);
            if (!(z > 0.0f))
                continue;
            // For floats above 0 the bit patterns sort as the values do, so a larger |z| makes a
            // larger key. On a tie the earlier triangle wins: triangles 2 and 7 give low halves
            // 0xfffffffd and 0xfffffff8, and 2 has the larger. As z is above 0, a key made here is
            // never 0.
            const uint64_t key = (uint64_t(std::bit_cast<uint32_t>(z)) << 32) | (0xffffffffu - uint32_t(t));
            for (int k = 0; k < 3; ++k) {
                std::atomic_ref<uint64_t> slot(best[indices[3 * t + k]]);
                uint64_t held = slot.load(std::memory_order_relaxed);
                // A failed exchange loads the slot's present value into held, so the loop tests
                // again and stops once another worker has stored a key at least as large. Relaxed
                // order is enough, as the slot's own value is what matters and it announces no
                // other data.
                while (held < key && !slot.compare_exchange_weak(held, key, std::memory_order_relaxed)) {
                }
            }
        }
    });
    out.resize(vertexCount);
    RunPieces(PieceCount(vertexCount, kVerticesPerPiece), [&](int piece) {
        const auto [v0, v1] = PieceItems(piece, kVerticesPerPiece, vertexCount);
        for (std::size_t v = v0; v < v1; ++v) {
            const uint64_t key = best[v];
            // Taking the low half from 0xffffffff gives back the triangle: 0xfffffffd means
            // triangle 2. A key of 0 means that no triangle with a |z| above 0 touched the vertex,
            // and it then gets the x axis as its normal.
            const Pointf normal = key ? Pointf(normals[0xffffffffu - uint32_t(key)]) : Pointf(1, 0, 0);
            out[v] = {VertexAt(static_cast<uint32_t>(v)), normal};
        }
    });
    return triangleCount;
}

void bvIndexedPolygonObject::GetEdges(IndexedEdgeList& out) const
{
    out.clear();
    // The table reads the triangles straight from the index list.
    struct Triangles {
        const list_t<uint32_t>& indices;
        std::size_t count;
        std::size_t size() const { return count; }
        bv::detail::Triple operator[](std::size_t t) const
        {
            return {{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]}};
        }
    };
    // The adapter holds a reference to this object's index list and copies nothing, so the list
    // must stay unchanged while the table is built.
    const bv::detail::EdgeTable table(Triangles{indices, triangleCount}, vertexCount);
    // Each piece of vertices writes its edges into its own stretch of the
    // list, found by counting first, so the list is the one a single pass
    // in key order would make.
    const int pieces = bv::detail::PieceCount(vertexCount, bv::detail::EdgeTable::kVerticesPerPiece);
    std::vector<std::size_t> start(static_cast<std::size_t>(pieces) + 1, 0);
    bv::detail::RunPieces(pieces, [&](int piece) {
        const auto [v0, v1] = table.PieceRange(piece);
        // CountEdges must agree with the number of calls ForEachEdge makes for the same range,
        // since the second pass starts writing at these sums without a further bound.
        start[static_cast<std::size_t>(piece) + 1] = table.CountEdges(v0, v1);
    });
    for (std::size_t p = 0; p < static_cast<std::size_t>(pieces); ++p)
        start[p + 1] += start[p];
    out.resize(start.back());
    bv::detail::RunPieces(pieces, [&](int piece) {
        const auto [v0, v1] = table.PieceRange(piece);
        std::size_t k = start[static_cast<std::size_t>(piece)];
        table.ForEachEdge(v0, v1, [&](bv::detail::EdgeKey key, const std::vector<uint32_t>& tris) {
            // The edge takes the normal with the largest |z| among its triangles; the strict
            // comparison keeps the first of equals. Normals with z of 0.2, -0.9 and 0.9 yield the
            // one with -0.9.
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
    // A vertex is 12 bytes of floats, and a triangle 36, of which 12 are its three indices and the
    // rest its normal. With 1000 vertices and 2000 triangles that is 84000 bytes plus the object
    // itself; spare list capacity is not counted.
    return static_cast<int32_t>(12 * std::size_t(vertexCount) + 36 * std::size_t(triangleCount) + sizeof(*this));
}
