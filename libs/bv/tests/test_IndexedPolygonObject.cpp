#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "bv/BoundingBox.h"
#include "bv/FaceAtFloatPrecision.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/VertexHash.h"
#include "bv/archive.h"
#include "mesh_fixtures.h"

namespace {

using fixtures::Face;

std::vector<CFace2> TwoTrianglesSharingAnEdge()
{
    // A tilted triangle and a flat one, sharing the edge (0,0,0)-(1,0,0).
    return {Face({0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}), Face({1, 0, 0}, {0, 0, 0}, {0.5, -1, -0.5})};
}

TEST(IndexedPolygonObject, EmptyListGivesNothing)
{
    auto object = BuildIndexedPolygonObject({}, false);
    EXPECT_EQ(object->GetVertexCount(), 0u);
    EXPECT_EQ(object->GetTriangleCount(), 0u);
    EXPECT_FALSE(object->GetBounds(CoordFrame()).IsValid());
    double v[6];
    EXPECT_FALSE(object->GetExtents(v[0], v[1], v[2], v[3], v[4], v[5]));
    IndexedEdgeList edges{IndexedEdge{}};
    object->GetEdges(edges);
    EXPECT_TRUE(edges.empty());
}

TEST(IndexedPolygonObject, CollapsedTriangleIsDroppedButItsCornersStay)
{
    auto object = BuildIndexedPolygonObject({Face({0, 0, 0}, {0, 0, 0}, {1, 0, 0})}, true);
    EXPECT_EQ(object->GetVertexCount(), 2u);
    EXPECT_EQ(object->GetTriangleCount(), 0u);
    EXPECT_TRUE(object->IsAuxiliary());
}

// The machining mesh of a part drawn in metres (or micrometres) keeps every
// triangle its model keeps: corners weld at their floats' own precision, not
// at a tenth of a micrometre.
TEST(IndexedPolygonObject, KeepsTinyTrianglesAtAnyScale)
{
    for (const double size : {1e-5, 1e-3, 1.0, 1e3, 1e5}) {
        const Point at(3 * size, -2 * size, size);
        const auto object = BuildIndexedPolygonObject(
            {Face(at, at + Point(size, 0, 0), at + Point(0, size, 0)),
             Face(at, at + Point(0, size, 0), at + Point(-1e-3 * size, 0.5 * size, 1e-3 * size))},
            false);
        EXPECT_EQ(object->GetVertexCount(), 4u) << size;
        EXPECT_EQ(object->GetTriangleCount(), 2u) << size;
    }
}

TEST(IndexedPolygonObject, TwoTrianglesSharingAnEdgeGiveFourVerticesAndFiveEdges)
{
    auto object = BuildIndexedPolygonObject(TwoTrianglesSharingAnEdge(), false);
    EXPECT_EQ(object->GetVertexCount(), 4u);
    EXPECT_EQ(object->GetTriangleCount(), 2u);
    IndexedEdgeList edges;
    object->GetEdges(edges);
    ASSERT_EQ(edges.size(), 5u);
    // Ordered by index pair: (0,1) is the shared edge, with the normal of larger |z|.
    EXPECT_EQ(edges[0].start, Pointf(0, 0, 0));
    EXPECT_EQ(edges[0].end, Pointf(1, 0, 0));
    EXPECT_FLOAT_EQ(edges[0].normal.z, 1.0f);
    Pointf p;
    EXPECT_TRUE(object->GetVertex(3, p));
    EXPECT_FALSE(object->GetVertex(4, p));
    EXPECT_FALSE(object->GetVertex(-1, p));
}

TEST(IndexedPolygonObject, WallOnlyVertexReportsTheDefaultNormal)
{
    // A vertical wall and, beside it, a flat triangle sharing vertex (0,0,0).
    auto object = BuildIndexedPolygonObject(
        {Face({0, 0, 0}, {1, 0, 0}, {1, 0, 1}), Face({0, 0, 0}, {0, -1, 0}, {-1, 0, 0})}, false);
    VertexNormalList normals;
    EXPECT_EQ(object->GetVertexNormals(normals), 2u);
    ASSERT_EQ(normals.size(), 5u);
    EXPECT_FLOAT_EQ(std::fabs(normals[0].normal.z), 1.0f);  // shared with the flat one
    EXPECT_EQ(normals[2].normal, Pointf(1, 0, 0));           // (1,0,1): wall only
}

TEST(IndexedPolygonObject, RotationMovesVerticesButKeepsTheStoredNormals)
{
    auto object = BuildIndexedPolygonObject({Face({0, 0, 0}, {1, 0, 0}, {1, 0, 1})}, false);
    const Pointf before = object->GetTriangle(0).normal;
    object->RotateZ(90);
    const CFace2 after = object->GetTriangle(0);
    EXPECT_EQ(after.normal, before);
    EXPECT_NEAR(std::fabs(after.v[1].y), 1.0, 1e-6);
    EXPECT_NEAR(after.v[1].x, 0.0, 1e-6);
    object->Translate(1, 2, 3);
    EXPECT_NEAR(object->GetTriangle(0).v[0].z, 3.0, 1e-6);
}

// The vertex normals are chosen on the workers; they must be those of one
// pass in triangle order, which keeps the first of equal |z|. Heights in a
// few steps give many equal normals, some turned over so that equal |z|
// differ in sign, and some walls give |z| of 0; the terrain spans several
// pieces of triangles.
TEST(IndexedPolygonObject, VertexNormalsMatchOnePassInTriangleOrder)
{
    std::vector<CFace2> faces = fixtures::Faces(fixtures::Terrain(200, 3.0));
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, 9);
    for (CFace2& f : faces) {
        for (Pointf& v : f.v)
            v.z = std::round(v.z);
        Point n = (Point(f.v[1]) - Point(f.v[0])).Cross(Point(f.v[2]) - Point(f.v[0]));
        n.Normalize();
        const int k = pick(random);
        f.normal = Pointf(k == 0 ? n * -1.0 : k == 1 ? Point(n.x, n.y, 0.0) : n);
    }
    auto object = BuildIndexedPolygonObject(faces, false);
    ASSERT_GT(object->GetTriangleCount(), 70000u);
    const auto key = [](const Pointf& p) { return std::tuple{p.x, p.y, p.z}; };
    std::map<std::tuple<float, float, float>, uint32_t> indexOf;
    for (uint32_t v = 0; v < object->GetVertexCount(); ++v) {
        Pointf p;
        object->GetVertex(int(v), p);
        indexOf[key(p)] = v;
    }
    std::vector<Pointf> expected(object->GetVertexCount(), Pointf(1, 0, 0));
    for (uint32_t t = 0; t < object->GetTriangleCount(); ++t) {
        const CFace2 f = object->GetTriangle(int(t));
        for (const Pointf& corner : f.v) {
            Pointf& best = expected[indexOf.at(key(corner))];
            if (std::fabs(f.normal.z) > std::fabs(best.z))
                best = f.normal;
        }
    }
    VertexNormalList normals;
    object->GetVertexNormals(normals);
    ASSERT_EQ(normals.size(), expected.size());
    for (uint32_t v = 0; v < object->GetVertexCount(); ++v) {
        Pointf p;
        object->GetVertex(int(v), p);
        ASSERT_EQ(key(normals[v].position), key(p)) << v;
        ASSERT_EQ(key(normals[v].normal), key(expected[v])) << v;
    }
}

// Corners weld by cells of a few units in the last place of their floats:
// the same float or the next welds, corners further apart (a few dozen units,
// or the tenth of a micrometre the old fixed cells joined) do not.
TEST(IndexedPolygonObject, CornersWeldAtTheirFloatsPrecision)
{
    const struct {
        int ulps;
        uint32_t vertices;
    } cases[] = {{0, 3}, {1, 3}, {16, 4}, {400, 4}};
    for (const auto& c : cases) {
        float x = 1.0f;
        for (int i = 0; i < c.ulps; ++i)
            x = std::nextafter(x, INFINITY);
        auto object = BuildIndexedPolygonObject(
            {Face({1, 0, 0}, {2, 0, 0}, {1, 1, 0}), Face({x, 0, 0}, {1, -1, 0}, {2, 0, 0})}, false);
        EXPECT_EQ(object->GetVertexCount(), c.vertices + 1) << c.ulps;
    }
}

std::string Saved(const bvIndexedPolygonObject& object)
{
    bv::archive_buffer_out out;
    EXPECT_TRUE(object.Save(out));
    return out.GetBuffer();
}

TEST(IndexedPolygonObject, ArchiveRoundTripsAndDamageGivesNothing)
{
    auto object = BuildIndexedPolygonObject(TwoTrianglesSharingAnEdge(), true);
    const std::string bytes = Saved(*object);
    EXPECT_EQ(bytes.size(), 4 + 4 + 12 * 4 + 4 + 36 * 2 + 4u);

    bv::archive_buffer_in in(bytes);
    auto loaded = bvIndexedPolygonObject::Load(in);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Saved(*loaded), bytes);
    EXPECT_TRUE(loaded->IsAuxiliary());
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(loaded->GetTriangle(t).v[k], object->GetTriangle(t).v[k]);

    std::string damaged = bytes;
    damaged[damaged.size() - 1] ^= 1;
    bv::archive_buffer_in badCrc(damaged);
    EXPECT_FALSE(bvIndexedPolygonObject::Load(badCrc));

    bv::archive_buffer_in shortData(bytes.substr(0, bytes.size() - 10));
    EXPECT_FALSE(bvIndexedPolygonObject::Load(shortData));

    // A huge vertex count with little data behind it fails without a huge allocation.
    std::string huge = bytes;
    huge[4] = huge[5] = huge[6] = '\xff';
    huge[7] = '\x7f';
    bv::archive_buffer_in hugeIn(huge);
    EXPECT_FALSE(bvIndexedPolygonObject::Load(hugeIn));
}

TEST(IndexedPolygonObject, ArchiveWithAnIndexPastTheVerticesIsRefused)
{
    auto object = BuildIndexedPolygonObject(TwoTrianglesSharingAnEdge(), false);
    bv::archive_buffer_out out;
    out << int32_t(0) << uint32_t(1) << 0.0f << 0.0f << 0.0f << uint32_t(1);
    out << uint32_t(0) << uint32_t(1) << uint32_t(2) << 0.0 << 0.0 << 1.0;
    out.WriteCRC();
    bv::archive_buffer_in in(out.GetBuffer());
    EXPECT_FALSE(bvIndexedPolygonObject::Load(in));
}

// The edge list against a plain ordered map on a rough terrain.
// The larger terrain has vertices enough to be walked in several pieces.
TEST(IndexedPolygonObject, EdgesMatchAnOrderedMapReference)
{
    for (int size : {12, 200}) {
        SCOPED_TRACE(size);
        const fixtures::Indexed terrain = fixtures::Terrain(size, 0.8);
        auto object = BuildIndexedPolygonObject(fixtures::Faces(terrain), false);
        ASSERT_EQ(object->GetVertexCount(), terrain.vertices.size());
        // The object numbers vertices by first appearance; key the reference the same way.
        std::map<std::tuple<float, float, float>, int> indexOf;
        for (uint32_t i = 0; i < object->GetVertexCount(); ++i) {
            Pointf p;
            object->GetVertex(int(i), p);
            indexOf[{p.x, p.y, p.z}] = int(i);
        }
        const auto index = [&](const Point& p) { return indexOf.at({float(p.x), float(p.y), float(p.z)}); };
        std::map<std::pair<int, int>, Pointf> reference;
        for (uint32_t t = 0; t < object->GetTriangleCount(); ++t) {
            const IndexedFace& f = terrain.faces[t];
            const Pointf n = object->GetTriangle(int(t)).normal;
            const int i0 = index(terrain.vertices[f.i0]), i1 = index(terrain.vertices[f.i1]),
                      i2 = index(terrain.vertices[f.i2]);
            for (auto [a, b] : {std::pair{i0, i1}, {i1, i2}, {i2, i0}}) {
                auto [it, fresh] = reference.emplace(std::pair{std::min(a, b), std::max(a, b)}, n);
                if (!fresh && std::fabs(n.z) > std::fabs(it->second.z))
                    it->second = n;
            }
        }
        IndexedEdgeList edges;
        object->GetEdges(edges);
        ASSERT_EQ(edges.size(), reference.size());
        std::size_t i = 0;
        for (const auto& [key, normal] : reference) {
            Pointf start, end;
            object->GetVertex(key.first, start);
            object->GetVertex(key.second, end);
            EXPECT_EQ(edges[i].start, start);
            EXPECT_EQ(edges[i].end, end);
            EXPECT_EQ(edges[i].normal, normal);
            ++i;
        }
    }
}

// Corners are welded on the workers in shards; the object must still be the
// one a single vertex hash fed every corner in turn gives. The triangles are
// shuffled, some corners moved by a unit in their last place and some triangles
// collapsed, over more corners than one piece holds.
TEST(IndexedPolygonObject, WeldingMatchesOneHashFedEveryCornerInTurn)
{
    std::vector<CFace2> faces = fixtures::Faces(fixtures::Terrain(150, 3.0));
    std::mt19937 random(11);
    std::shuffle(faces.begin(), faces.end(), random);
    std::uniform_int_distribution<int> pick(0, 19);
    for (CFace2& f : faces) {
        const int k = pick(random);
        if (k == 0)
            f.v[1].x = std::nextafter(f.v[1].x, INFINITY);
        else if (k == 1)
            f.v[2] = f.v[0];
    }
    VertexHash hash = VertexHash::AtFloatPrecision(16, WeldFloorOf(faces));
    std::vector<uint32_t> indices;
    std::vector<Point> normals;
    for (const CFace2& f : faces) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = hash.FindOrAdd(Point(f.v[k]));
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        indices.insert(indices.end(), {uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2])});
        normals.emplace_back(f.normal);
    }
    auto object = BuildIndexedPolygonObject(faces, false);
    const auto same = [](const Pointf& p, const Pointf& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    ASSERT_EQ(object->GetVertexCount(), hash.size());
    ASSERT_EQ(object->GetTriangleCount(), normals.size());
    ASSERT_LT(normals.size(), faces.size());
    for (uint32_t i = 0; i < object->GetVertexCount(); ++i) {
        Pointf p;
        object->GetVertex(int(i), p);
        ASSERT_TRUE(same(p, Pointf(hash.GetPoints()[i]))) << i;
    }
    for (uint32_t t = 0; t < object->GetTriangleCount(); ++t) {
        const CFace2 f = object->GetTriangle(int(t));
        for (int k = 0; k < 3; ++k) {
            Pointf expected;
            object->GetVertex(int(indices[3 * t + k]), expected);
            ASSERT_TRUE(same(f.v[k], expected)) << t;
        }
        ASSERT_TRUE(same(f.normal, Pointf(normals[t]))) << t;
    }
}

} // namespace
