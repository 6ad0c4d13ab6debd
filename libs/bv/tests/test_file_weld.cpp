// A mesh file's weld keeps every facet the file holds apart, at any scale and
// place, and drops (and counts) exactly the facets two of whose corners the
// file repeats. The oracle compares the facets' own float corners bit for
// bit; it shares no rule with the weld's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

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

// A float `steps` representable values above v.
float StepsUp(float v, int steps)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, INFINITY);
    return v;
}

// A jittered height field of n x n cells at `scale`, moved by `offset`, its
// corners made once and shared by bits between neighbouring facets, in a
// shuffled order with each facet's corners turned; among them slivers whose
// third corner lies a few dozen units in the last place off a neighbour
// (apart in the file, so kept), and facets repeating a corner (dropped).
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
    std::uniform_int_distribution<int> pick(0, n - 1), ulps(16, 64), axis(0, 2);
    for (int k = 0; k < n; ++k) {
        const Corner a = at(pick(rng), pick(rng)), b = at(pick(rng), pick(rng));
        Corner c = a;
        const int along = axis(rng);
        c[along] = StepsUp(a[along], ulps(rng));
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
        VertexHash hash = VertexHash::AtFloatPrecision(1000);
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
