// A mesh file's weld keeps every facet the file holds apart, at any scale and
// place, and drops (and counts) exactly the facets two of whose corners the
// file repeats; corners its author drew as one and the arithmetic left a
// little apart near zero are one. The oracles compare the facets' own float
// corners bit for bit, or the generator's own list of which corners are one
// point; they share no rule with the weld's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "bv/FaceAtFloatPrecision.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/StlReader.h"
#include "bv/VertexHash.h"
#include "stl_fixtures.h"

namespace {

using Corner = std::array<float, 3>;

struct Soup {
    std::vector<std::array<Corner, 3>> facets;
};

// One unit in the last place of the largest magnitude among the corners: a
// file's floats hold nothing finer there, and the weld takes nothing finer
// than a few of these anywhere in the model.
double FloatStepOfLargest(const std::vector<Corner>& corners)
{
    float largest = 0.0f;
    for (const Corner& c : corners)
        for (float x : c)
            largest = std::max(largest, std::fabs(x));
    return double(std::nextafter(largest, INFINITY)) - double(largest);
}

// A jittered height field of n x n cells at `scale`, moved by `offset`, its
// corners made once and shared by bits between neighbouring facets, in a
// shuffled order with each facet's corners turned; among them slivers whose
// third corner lies 16, 32, 48 or 64 units in the last place of the mesh's
// largest coordinate off a neighbour (apart in the file, so kept, as are two
// slivers off one neighbour), and facets repeating a corner (dropped).
Soup MakeSoup(std::mt19937& rng, int n, double scale, double offset)
{
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(0.0, 3.0);
    std::vector<Corner> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back({float((i + jitter(rng)) * scale + offset), float((j + jitter(rng)) * scale - offset),
                            float(height(rng) * scale + offset)});
    const auto at = [&](int i, int j) { return grid[std::size_t(i) * (n + 1) + j]; };
    Soup soup;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            soup.facets.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            soup.facets.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    std::uniform_int_distribution<int> pick(0, n - 1), sixteens(1, 4), axis(0, 2);
    const double step = FloatStepOfLargest(grid);
    for (int k = 0; k < n; ++k) {
        const Corner a = at(pick(rng), pick(rng)), b = at(pick(rng), pick(rng));
        Corner c = a;
        const int along = axis(rng);
        c[along] = float(double(a[along]) + 16 * sixteens(rng) * step);
        soup.facets.push_back({a, b, c});
        soup.facets.push_back({a, a, b});
        soup.facets.push_back({b, b, b});
    }
    std::shuffle(soup.facets.begin(), soup.facets.end(), rng);
    for (auto& f : soup.facets)
        std::rotate(f.begin(), f.begin() + std::uniform_int_distribution<int>(0, 2)(rng), f.end());
    return soup;
}

bool SameBits(const Corner& a, const Corner& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

bool RepeatsACorner(const std::array<Corner, 3>& f)
{
    return SameBits(f[0], f[1]) || SameBits(f[1], f[2]) || SameBits(f[0], f[2]);
}

std::vector<CFace2> Faces(const Soup& soup)
{
    std::vector<CFace2> faces;
    for (const auto& f : soup.facets) {
        CFace2 face;
        for (int k = 0; k < 3; ++k)
            face.v[k] = Pointf(f[k][0], f[k][1], f[k][2]);
        faces.push_back(face);
    }
    return faces;
}

std::string Binary(const Soup& soup)
{
    std::vector<StlRecord> records;
    for (const auto& f : soup.facets) {
        StlRecord r{};
        for (int k = 0; k < 3; ++k)
            std::memcpy(r.v[k], f[k].data(), 12);
        records.push_back(r);
    }
    return BinaryStl(records);
}

// Nine significant digits give every float back.
std::string Ascii(const Soup& soup)
{
    std::string text = "solid soup\n";
    const auto corner = [](const Corner& c) { return fmt::format("{:.9g} {:.9g} {:.9g}", c[0], c[1], c[2]); };
    for (const auto& f : soup.facets)
        text += AsciiFacet("0 0 0", corner(f[0]), corner(f[1]), corner(f[2]));
    return text + "endsolid soup\n";
}

// The facets that do not repeat a corner, in the file's order, against the
// weld's triangles: the same facets with the same corners, bit for bit.
void ExpectEveryApartFacetKept(const Soup& soup, const std::vector<CFace2>& read, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(read.size(), soup.facets.size());
    std::size_t collapsed = 0;
    const auto object = WeldFileTriangles(0, read, collapsed);
    const std::vector<CFace2>& kept = object->Triangles();
    std::size_t next = 0, repeated = 0;
    for (const auto& f : soup.facets) {
        if (RepeatsACorner(f)) {
            ++repeated;
            continue;
        }
        ASSERT_LT(next, kept.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(SameBits(f[k], {kept[next].v[k].x, kept[next].v[k].y, kept[next].v[k].z}));
        ++next;
    }
    EXPECT_EQ(next, kept.size());
    EXPECT_EQ(collapsed, repeated);
    EXPECT_GT(repeated, 0u);
}

TEST(FileWeld, KeepsEveryFacetTheFileHoldsApartAtAnyScale)
{
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> exponent(-5.0, 6.5), shift(-100.0, 100.0);
    for (int round = 0; round < 60; ++round) {
        // A mesh of 1e-5 to 3e6 across, now and then far from the origin (up
        // to a hundred times its size): the readers take corners at any
        // distance, and only the importer, knowing the unit, says whether a
        // job can place them.
        const int cells = 6 + round % 7;
        const double size = std::pow(10.0, exponent(rng));
        const double scale = size / (cells + 3);
        const double offset = round % 3 == 0 ? shift(rng) * size : 0.0;
        const Soup soup = MakeSoup(rng, cells, scale, offset);
        const std::string what = fmt::format("round {} size {:g} offset {:g}", round, size, offset);
        ExpectEveryApartFacetKept(soup, Faces(soup), what + " as given");

        std::vector<CFace2> binary;
        ASSERT_TRUE(ReadBinaryStlFromMemory(Binary(soup), binary, kStlMaxFaces).ok);
        ExpectEveryApartFacetKept(soup, binary, what + " binary");

        std::vector<CFace2> ascii;
        std::wstring error;
        ASSERT_TRUE(ReadAsciiStlFromMemory(Ascii(soup), ascii, error)) << what;
        ExpectEveryApartFacetKept(soup, ascii, what + " text");
    }
}

// Corners the file repeats are one vertex, and corners it holds apart (by
// more than the cells' width) stay apart: the weld's vertices are the file's
// distinct corners.
TEST(FileWeld, VerticesAreTheFilesDistinctCorners)
{
    std::mt19937 rng(157);
    std::uniform_real_distribution<double> exponent(-5.0, 5.0);
    for (int round = 0; round < 40; ++round) {
        const Soup soup = MakeSoup(rng, 5 + round % 5, std::pow(10.0, exponent(rng)), 0.0);
        std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> distinct;
        VertexHash hash = VertexHash::AtFloatPrecision(1000, WeldFloorOf(Faces(soup)));
        for (const auto& f : soup.facets)
            for (const Corner& c : f) {
                std::uint32_t bits[3];
                std::memcpy(bits, c.data(), sizeof bits);
                distinct.insert({bits[0], bits[1], bits[2]});
                hash.FindOrAdd(Point(c[0], c[1], c[2]));
            }
        EXPECT_EQ(hash.size(), distinct.size()) << "round " << round;
    }
}

// A mesh as its author meant it: points, each an id, and facets naming three
// of them; and the file's facets, in which every copy of a point carries its
// own noise.
struct NoisyMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> facets;
    Soup file;
    std::vector<std::array<int, 3>> idOf; // the point each corner of each file facet copies
};

using Rotation = std::array<std::array<double, 3>, 3>;

Rotation RandomTurn(std::mt19937& rng)
{
    std::normal_distribution<double> g;
    double q[4] = {g(rng), g(rng), g(rng), g(rng)};
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& x : q)
        x /= n;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

// A jittered height field of n x n cells, turned any way, `size` across and
// moved by `offset`. Some points are then put on a plane through the origin
// (a coordinate exactly 0) or on the plane of another point (that point's
// coordinate, a float), as an author draws features on a datum; each copy of
// such a coordinate is written with noise the author's arithmetic leaves: near
// zero up to 2^-27 of the largest coordinate (a float's rounding at a part of
// that size, or far less, a denormal, or a zero of either sign), elsewhere far
// below the float's own step, which holds it. Beside some of those points
// sits a second point 2^-18 to 2^-16 of the largest coordinate off the plane,
// joined to it by a sliver: a thin wall, which stays two points. Every two
// points are at least 2^-18 of the largest coordinate apart along some axis.
// With `stray`, a facet of the file lies that many times the size away.
NoisyMesh MakeNoisyMesh(std::mt19937& rng, int n, double size, const std::array<double, 3>& offset, double stray)
{
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(0.0, 3.0), unit(0.0, 1.0);
    const Rotation turn = RandomTurn(rng);
    NoisyMesh mesh;
    const double spacing = size / (n + 3);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double local[3] = {(i + jitter(rng)) * spacing, (j + jitter(rng)) * spacing, height(rng) * spacing};
            std::array<double, 3> p{};
            for (int r = 0; r < 3; ++r)
                p[r] = float(turn[r][0] * local[0] + turn[r][1] * local[1] + turn[r][2] * local[2] + offset[r]);
            mesh.points.push_back(p);
        }
    const auto id = [&](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            mesh.facets.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            mesh.facets.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    double largest = 0;
    for (const auto& p : mesh.points)
        for (double x : p)
            largest = std::max(largest, std::fabs(x));
    const double apart = std::ldexp(largest, -18);
    const auto farFromAll = [&](const std::array<double, 3>& q, std::size_t except) {
        for (std::size_t k = 0; k < mesh.points.size(); ++k) {
            const auto& p = mesh.points[k];
            if (k != except && std::fabs(p[0] - q[0]) < apart && std::fabs(p[1] - q[1]) < apart &&
                std::fabs(p[2] - q[2]) < apart)
                return false;
        }
        return true;
    };

    // Which coordinates of which points lie on a datum plane, and the planes.
    std::vector<std::array<bool, 3>> onPlane(mesh.points.size(), {false, false, false});
    std::uniform_int_distribution<std::size_t> anyPoint(0, mesh.points.size() - 1);
    std::uniform_int_distribution<int> axis(0, 2);
    const std::size_t grid = mesh.points.size();
    for (std::size_t k = 0; k < grid; ++k) {
        if (unit(rng) < 0.4)
            continue;
        const int a = axis(rng);
        auto q = mesh.points[k];
        q[a] = unit(rng) < 0.6 ? 0.0 : mesh.points[anyPoint(rng)][a];
        if (!farFromAll(q, k))
            continue;
        mesh.points[k] = q;
        onPlane[k][a] = true;
        if (unit(rng) < 0.3) {
            // The thin wall's far side and a sliver joining it.
            auto wall = q;
            wall[a] = float(q[a] + (unit(rng) < 0.5 ? 1 : -1) * apart * (1 + 3 * unit(rng)));
            if (std::fabs(wall[a]) <= largest && farFromAll(wall, mesh.points.size())) {
                mesh.points.push_back(wall);
                onPlane.push_back({false, false, false});
                mesh.facets.push_back({int(k), int(mesh.points.size() - 1), int(anyPoint(rng) % grid)});
                if (mesh.facets.back()[2] == int(k))
                    mesh.facets.pop_back();
            }
        }
    }

    if (stray > 0) {
        const Rotation away = RandomTurn(rng);
        for (int k = 0; k < 3; ++k) {
            std::array<double, 3> p{};
            for (int r = 0; r < 3; ++r)
                p[r] = float(away[r][0] * stray * size + (k == r ? spacing : 0.0) + offset[r]);
            mesh.points.push_back(p);
            onPlane.push_back({false, false, false});
        }
        const int first = int(mesh.points.size()) - 3;
        mesh.facets.push_back({first, first + 1, first + 2});
    }

    std::uniform_real_distribution<double> exponent(-40.0, 0.0);
    const auto noisy = [&](double x) -> float {
        if (x == 0.0) {
            const double pick = unit(rng);
            if (pick < 0.1)
                return pick < 0.05 ? 0.0f : -0.0f;
            const double sign = unit(rng) < 0.5 ? -1 : 1;
            if (pick < 0.2)
                return float(sign * std::ldexp(1.0, -149 + axis(rng)));
            return float(sign * std::ldexp(largest, -27) * std::pow(10.0, exponent(rng)));
        }
        return float(x + (unit(rng) - 0.5) * 1e-13 * largest);
    };
    for (const auto& f : mesh.facets) {
        std::array<Corner, 3> facet;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                const double x = mesh.points[std::size_t(f[c])][r];
                facet[c][r] = onPlane[std::size_t(f[c])][r] ? noisy(x) : float(x);
            }
        mesh.file.facets.push_back(facet);
        mesh.idOf.push_back(f);
    }
    // Shuffled, each facet's corners turned.
    std::vector<std::size_t> order(mesh.file.facets.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    NoisyMesh shuffled = mesh;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int turnBy = axis(rng);
        for (int c = 0; c < 3; ++c) {
            shuffled.file.facets[k][std::size_t(c)] = mesh.file.facets[order[k]][std::size_t((c + turnBy) % 3)];
            shuffled.idOf[k][std::size_t(c)] = mesh.idOf[order[k]][std::size_t((c + turnBy) % 3)];
        }
    }
    return shuffled;
}

// Every corner of the file's facets, given the weld's vertex for it: all the
// copies of one point are one vertex (no crack), and no vertex holds copies of
// two points (nothing merged that the author kept apart).
template <class VertexOf>
void ExpectThePointsTheAuthorDrew(const NoisyMesh& mesh, VertexOf vertexOf, const std::string& what)
{
    SCOPED_TRACE(what);
    using Vertex = decltype(vertexOf(std::size_t(0), 0));
    std::map<int, std::set<Vertex>> verticesOfPoint;
    std::map<Vertex, std::set<int>> pointsOfVertex;
    for (std::size_t f = 0; f < mesh.idOf.size(); ++f)
        for (int c = 0; c < 3; ++c) {
            const int point = mesh.idOf[f][std::size_t(c)];
            const Vertex vertex = vertexOf(f, c);
            verticesOfPoint[point].insert(vertex);
            pointsOfVertex[vertex].insert(point);
        }
    int cracked = 0, merged = 0;
    for (const auto& [point, vertices] : verticesOfPoint)
        cracked += vertices.size() > 1;
    for (const auto& [vertex, points] : pointsOfVertex)
        merged += points.size() > 1;
    EXPECT_EQ(cracked, 0) << "points welded as more than one vertex";
    EXPECT_EQ(merged, 0) << "vertices holding two points";
}

TEST(FileWeld, CornersTheAuthorDrewAsOneAreOneAndThinWallsStayApart)
{
    std::mt19937 rng(1572026);
    std::uniform_real_distribution<double> exponent(-5.0, 6.0), shift(-100.0, 100.0), farOut(3.0, 4.0);
    for (int round = 0; round < 48; ++round) {
        const int cells = 5 + round % 6;
        const double size = std::pow(10.0, exponent(rng));
        std::array<double, 3> offset{};
        if (round % 2 == 1)
            offset[std::size_t(round / 2 % 3)] = shift(rng) * size;
        // A stray facet far out must not coarsen the weld of the part.
        const double stray = round % 3 == 2 ? std::pow(10.0, farOut(rng)) : 0.0;
        const NoisyMesh mesh = MakeNoisyMesh(rng, cells, size, offset, stray);
        const std::string what = fmt::format("round {} size {:g} offset {:g} {:g} {:g} stray {:g}", round, size,
                                             offset[0], offset[1], offset[2], stray);

        std::vector<CFace2> binary, ascii;
        ASSERT_TRUE(ReadBinaryStlFromMemory(Binary(mesh.file), binary, kStlMaxFaces).ok);
        std::wstring error;
        ASSERT_TRUE(ReadAsciiStlFromMemory(Ascii(mesh.file), ascii, error)) << what;
        for (const auto& [read, how] : {std::pair{&binary, "binary"}, std::pair{&ascii, "text"}}) {
            ASSERT_EQ(read->size(), mesh.file.facets.size());
            // The Open's weld and every rebuild of the model's edges.
            VertexHash hash = VertexHash::AtFloatPrecision(16, WeldFloorOf(*read));
            std::vector<std::array<int, 3>> index;
            for (const CFace2& f : *read)
                index.push_back({hash.FindOrAdd(Point(f.v[0])), hash.FindOrAdd(Point(f.v[1])),
                                 hash.FindOrAdd(Point(f.v[2]))});
            ExpectThePointsTheAuthorDrew(
                mesh, [&](std::size_t f, int c) { return index[f][std::size_t(c)]; }, what + " " + how + " weld");

            // The machining mesh: each corner the position of its vertex.
            const auto indexed = BuildIndexedPolygonObject(*read, false);
            ASSERT_EQ(indexed->GetTriangleCount(), read->size()) << what << " " << how;
            ExpectThePointsTheAuthorDrew(
                mesh,
                [&](std::size_t f, int c) {
                    const Pointf p = indexed->GetTriangle(int(f)).v[c];
                    return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(p.x),
                                                        std::bit_cast<std::uint32_t>(p.y),
                                                        std::bit_cast<std::uint32_t>(p.z)};
                },
                what + " " + how + " machining mesh");

            // The Open keeps every facet, and the model's check after it too.
            std::size_t collapsed = 0;
            auto object = WeldFileTriangles(0, *read, collapsed);
            EXPECT_EQ(collapsed, 0u) << what << " " << how;
            object->CheckModel();
            EXPECT_EQ(object->GetTriangleCount(), read->size()) << what << " " << how;
        }
    }
}

// A box from the origin, as a file of a part drawn in metres holds it: each
// facet's copy of a coordinate that is 0 carries its own noise (values a
// real file holds), so at the float cells alone each face was an island and
// every edge of the box was found twice. The box is eight corners with its
// twelve edges found once, and a wall a quarter of a micrometre thin keeps its
// two sides (whose edges, that near, are one edge's copies).
TEST(FileWeld, NoiseNearZeroLeavesNoCrackAndThinWallsStand)
{
    const float noise[] = {8.131516e-20f, -3.5991425e-16f, 1.5407440e-33f, 0.0f, -2.1741028e-18f,
                           -0.0f,         6.5999953e-20f,  -1.4424147e-34f, 3.6255721e-16f};
    const float side = 0.2286f;
    for (const float height : {side, 2.5e-7f}) {
        std::vector<StlRecord> records = BoxRecords(side, side, height);
        std::size_t next = 0;
        for (StlRecord& r : records)
            for (auto& corner : r.v)
                for (float& x : corner)
                    if (x == 0.0f)
                        x = noise[next++ % std::size(noise)];
        std::vector<CFace2> faces;
        ASSERT_TRUE(ReadBinaryStlFromMemory(BinaryStl(records), faces, kStlMaxFaces).ok);
        std::size_t collapsed = 0;
        const auto object = WeldFileTriangles(0, faces, collapsed);
        EXPECT_EQ(object->GetTriangleCount(), 12u) << height;
        EXPECT_EQ(object->ToIndexed()->GetVertexCount(), 8u) << height;
        if (height != side)
            continue;
        std::vector<CPolylinef> edges;
        object->AppendEdgePolylines(edges);
        double length = 0;
        for (const CPolylinef& line : edges)
            for (std::size_t k = 1; k < line.points.size(); ++k)
                length += (Point(line.points[k]) - Point(line.points[k - 1])).Length();
        EXPECT_NEAR(length, 12.0 * side, 1e-6 * side);
    }
}

// The drawings' weld is left as it was: corners within its fixed tolerance
// still join, which the extrusion of drawings relies on.
TEST(FileWeld, TheFixedWeldStillJoinsNearCorners)
{
    std::vector<CFace2> faces(1);
    faces[0].v[0] = Pointf(0, 0, 0);
    faces[0].v[1] = Pointf(0.001f, 0, 0);
    faces[0].v[2] = Pointf(0, 1, 0);
    EXPECT_EQ(WeldTriangles(0, faces)->GetTriangleCount(), 0u);
    std::size_t collapsed = 0;
    EXPECT_EQ(WeldFileTriangles(0, faces, collapsed)->GetTriangleCount(), 1u);
    EXPECT_EQ(collapsed, 0u);
}

}  // namespace
