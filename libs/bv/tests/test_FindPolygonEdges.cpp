/*
 * Checks which mesh edges FindPolygonEdges selects and how it joins them into closed loops and
 * open chains. Small hand-made meshes pin down single rules, such as flat diagonals, folds and
 * edges of three triangles. For the box and the random terrains, OutputEdges breaks the polylines
 * back into vertex-index pairs, and these must equal the pairs that ReferenceSelection works out
 * independently from the same mesh and angle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "bv/FindPolygonEdges.h"
#include "bv/Polyline.h"
#include "mesh_fixtures.h"

namespace {

using fixtures::Indexed;

struct Result {
    std::vector<CPolylinef> loops, chains;
};

Result Find(const Indexed& m, double angle = 20)
{
    Result r;
    FindPolygonEdges(m.vertices, m.faces, r.loops, r.chains, angle);
    return r;
}

Indexed FromFaces(const std::vector<Point>& vertices, const std::vector<IndexedFace>& faces)
{
    return Indexed{vertices, faces};
}

// Every consecutive point pair of every output polyline, as vertex-index pairs.
std::multiset<std::pair<int, int>> OutputEdges(const Indexed& m, const Result& r)
{
    // Output points are floats, so the vertices are rounded to float before they become keys. The
    // lookup is exact: at() throws if an output point is not a mesh vertex, which fails the test.
    // Of vertices at the same place, the first index is kept.
    std::map<std::tuple<float, float, float>, int> index;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Pointf p(m.vertices[i]);
        index.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(i));
    }
    // A multiset, so that a segment put out twice differs from the reference, which holds each
    // edge once.
    std::multiset<std::pair<int, int>> out;
    for (const auto* list : {&r.loops, &r.chains})
        for (const CPolylinef& line : *list)
            for (int k = 0; k + 1 < line.Size(); ++k) {
                const int a = index.at({line.At(k).x, line.At(k).y, line.At(k).z});
                const int b = index.at({line.At(k + 1).x, line.At(k + 1).y, line.At(k + 1).z});
                out.insert({std::min(a, b), std::max(a, b)});
            }
    return out;
}

// The selection rule written plainly over an ordered map.
std::multiset<std::pair<int, int>> ReferenceSelection(const Indexed& m, double angle)
{
    std::map<std::pair<int, int>, std::vector<Pointf>> edges;
    for (const IndexedFace& f : m.faces) {
        if (f.i0 == f.i1 || f.i1 == f.i2 || f.i0 == f.i2)
            continue;
        const Pointf n = f.GetNormal(m.vertices);
        for (auto [a, b] : {std::pair{f.i0, f.i1}, {f.i1, f.i2}, {f.i0, f.i2}})
            edges[{std::min(a, b), std::max(a, b)}].push_back(n);
    }
    const double c = std::cos(angle * 0.017453292519943295);
    std::multiset<std::pair<int, int>> out;
    // One normal means a boundary edge; two count as sharp when their dot product is below the
    // cosine, about 0.940 for 20 degrees. Taking the absolute value makes opposite normals (-1)
    // count as parallel, so a triangle folded flat back is not sharp. Three or more normals never
    // select the edge.
    for (const auto& [key, normals] : edges)
        if (normals.size() == 1 ||
            (normals.size() == 2 && std::fabs(double(normals[0].x) * normals[1].x + double(normals[0].y) * normals[1].y +
                                              double(normals[0].z) * normals[1].z) < c))
            out.insert(key);
    return out;
}

TEST(FindPolygonEdges, OneTriangleIsOneClosedLoopOfFourPoints)
{
    const Result r = Find(FromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    ASSERT_EQ(r.loops.size(), 1u);
    EXPECT_TRUE(r.chains.empty());
    EXPECT_EQ(r.loops[0].Size(), 4);
    EXPECT_EQ(r.loops[0].First(), r.loops[0].Last());
}

TEST(FindPolygonEdges, FlatSquareIsOneLoopOfFivePointsWithoutItsDiagonal)
{
    // The diagonal 0-2 has two equal normals, with dot product 1, and drops out. The four sides
    // remain, and the loop repeats its first point as the fifth.
    const Result r = Find(FromFaces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}));
    ASSERT_EQ(r.loops.size(), 1u);
    EXPECT_TRUE(r.chains.empty());
    EXPECT_EQ(r.loops[0].Size(), 5);
}

TEST(FindPolygonEdges, ClosedBoxGivesTwelveTwoPointChainsBetweenJunctions)
{
    const Indexed box = fixtures::BoxIndexed();
    const Result r = Find(box);
    EXPECT_TRUE(r.loops.empty());
    // Three sharp edges meet at each corner of a box, so no polyline may run on through one and
    // every edge stays a chain of its own.
    ASSERT_EQ(r.chains.size(), 12u);
    for (const CPolylinef& c : r.chains)
        EXPECT_EQ(c.Size(), 2);
    EXPECT_EQ(OutputEdges(box, r), ReferenceSelection(box, 20));
}

TEST(FindPolygonEdges, EdgeOfThreeTrianglesIsNeverSelected)
{
    // Three fins on the edge 0-1, at 0, 90 and 200 degrees.
    const Indexed fins = FromFaces({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, 0, 1}, {0.5, -1, -0.4}},
                                   {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    const auto edges = OutputEdges(fins, Find(fins));
    EXPECT_EQ(edges.count({0, 1}), 0u);
    // The two free sides of each fin, such as 0-2 and 1-2, are boundaries.
    EXPECT_EQ(edges.size(), 6u);
}

TEST(FindPolygonEdges, FoldedBackPairIsNotSharpButAFoldIs)
{
    // Normals +z and -z: the shared edge 0-1 is not sharp, so one loop of five points.
    const Indexed folded = FromFaces({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.4, 0.9, 0}}, {{0, 1, 2}, {1, 0, 3}});
    Result r = Find(folded);
    ASSERT_EQ(r.loops.size(), 1u);
    EXPECT_EQ(r.loops[0].Size(), 5);

    // A right-angle fold is sharp, a 10-degree one is not.
    for (const auto& [z, sharp] : {std::pair{1.0, true}, {std::tan(10 * M_PI / 180), false}}) {
        // With z = 1 the second normal points along (0, 1, 1), 45 degrees from +z: cosine 0.707,
        // below 0.940, so sharp. The other z gives cos 10 = 0.985, not sharp.
        const Indexed fold = FromFaces({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, z}}, {{0, 1, 2}, {1, 0, 3}});
        EXPECT_EQ(OutputEdges(fold, Find(fold)).count({0, 1}), sharp ? 1u : 0u) << z;
    }
}

TEST(FindPolygonEdges, RepeatedIndexAddsNothingAndNoTrianglesLeaveTheListsAlone)
{
    Result r;
    // An entry already in the list shows that neither call below clears or adds to what the caller
    // holds.
    r.chains.emplace_back(Pointf(5, 5, 5), Pointf(6, 6, 6));
    FindPolygonEdges({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1}}, r.loops, r.chains, 20);
    FindPolygonEdges({{0, 0, 0}}, {}, r.loops, r.chains, 20);
    EXPECT_TRUE(r.loops.empty());
    EXPECT_EQ(r.chains.size(), 1u);
}

// Random rough terrain: the chains cover exactly the selected edges, once each,
// and every output polyline is connected.
TEST(FindPolygonEdges, ChainsCoverExactlyTheSelectedEdgesOfARoughTerrain)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const Indexed terrain = fixtures::Terrain(30, 0.6, seed);
        const Result r = Find(terrain);
        // A jump between unconnected points would appear here as a pair that the reference lacks.
        EXPECT_EQ(OutputEdges(terrain, r), ReferenceSelection(terrain, 20)) << seed;
        for (const CPolylinef& loop : r.loops)
            EXPECT_EQ(loop.First(), loop.Last());
        for (const CPolylinef& chain : r.chains)
            EXPECT_GE(chain.Size(), 2);
    }
}

TEST(FindPolygonEdges, TriangleListFormWeldsCornersAndChainsThroughJunctions)
{
    std::vector<CPolylinef> loops, chains;
    FindPolygonEdges(fixtures::Triangle(), loops, chains, 20, 0.001);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].Size(), 4);

    // The box as free triangles: 12 sharp edges, each in exactly one polyline.
    loops.clear();
    chains.clear();
    const Indexed box = fixtures::BoxIndexed();
    FindPolygonEdges(fixtures::Faces(box), loops, chains, 20, 0.001);
    Result r{loops, chains};
    // The lookup by exact coordinates also demands that welding hands back the box's own corners,
    // not averaged or moved ones.
    EXPECT_EQ(OutputEdges(box, r), ReferenceSelection(box, 20));

    // A zero stored normal adds no normal: the diagonal becomes a boundary and
    // the edges of that triangle alone have no normal at all, so they drop out.
    std::vector<CFace2> square = fixtures::FlatSquare();
    square[1].normal = Pointf(0, 0, 0);
    loops.clear();
    chains.clear();
    FindPolygonEdges(square, loops, chains, 20, 0.001);
    int segments = 0;
    for (const auto* list : {&loops, &chains})
        for (const CPolylinef& line : *list)
            segments += line.Size() - 1;
    // These are the three sides of the first triangle, the diagonal among them, each with one
    // normal. Counting segments over both lists leaves open whether they come as a loop or as
    // chains.
    EXPECT_EQ(segments, 3);
}

} // namespace
