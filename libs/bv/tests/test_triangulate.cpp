/*
 * Runs Triangulate on small, regular, degenerate and scattered point sets and checks the
 * triangles, the boundary edges and the early stop. Triangulate changes its input: it sorts the
 * points by x and leaves three extra ones at the end, and the triangle indices refer to that new
 * order. The checks therefore read corners from the vector that was passed in, and take the number
 * of real points from before the call. Triangles are appended to the caller's vector. The last two
 * tests pass a callback that receives the share of work done and stops the work by returning
 * false.
 */
#include "bv/triangulate.h"
#include "reference_triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

// Twice the signed area in x and y; negative for clockwise.
std::set<std::pair<int, int>> EdgeSet(const std::vector<DelaunayEdge>& edges)
{
    // Storing the smaller index first makes 3-1 and 1-3 the same entry, so a set as large as the
    // list shows that no edge was given twice in either direction.
    std::set<std::pair<int, int>> s;
    for (auto& e : edges)
        s.insert({std::min(e.p1, e.p2), std::max(e.p1, e.p2)});
    return s;
}

// Checks the output as a triangulation: clockwise, no zero area, and no input
// point strictly inside any circumcircle (up to a relative tolerance).
void ExpectDelaunay(const std::vector<Point>& pts, int n, const std::vector<DelaunayTriangle>& tris)
{
    for (const auto& t : tris) {
        const Point &a = pts[t.p1], &b = pts[t.p2], &c = pts[t.p3];
        // Orient gives twice the signed area, negative for clockwise corners; the small bound also
        // rejects slivers that are flat but for rounding. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_LT(Orient(a, b, c), -1e-9) << t.p1 << " " << t.p2 << " " << t.p3;
        // Stops at n because the three points behind the input are not part of the triangulation
        // and could lie inside a circle.
        for (int i = 0; i < n; ++i) {
            if (i == t.p1 || i == t.p2 || i == t.p3)
                continue;
            double d = std::hypot(pts[i].x - t.xc, pts[i].y - t.yc);
            ASSERT_GE(d, t.r * (1 - 1e-9)) << "point " << i << " inside a circumcircle";
        }
    }
}

TEST(Triangulate, SmallSetsGiveTheDocumentedTrianglesAndEdges)
{
    std::vector<Point> square{{1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<DelaunayTriangle> tris;
    std::vector<DelaunayEdge> edges;
    int count = -1;
    EXPECT_EQ(Triangulate(square, tris, count, &edges), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(tris.size(), 2u);
    // The four input points plus the three that Triangulate leaves at the end.
    ASSERT_EQ(square.size(), 7u);
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LE(square[i].x, square[i + 1].x);
    ExpectDelaunay(square, 4, tris);
    // Two triangles sharing a diagonal have five different edges. Four means that only the outline
    // is reported.
    EXPECT_EQ(edges.size(), 4u);
    EXPECT_EQ(EdgeSet(edges).size(), 4u);

    std::vector<Point> tri{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    // Triangles are appended, so the old ones must go first. edges needs no clearing: it held 4
    // and must hold 3 after the next call.
    tris.clear();
    EXPECT_EQ(Triangulate(tri, tris, count, &edges), 0);
    EXPECT_EQ(count, 1);
    ExpectDelaunay(tri, 3, tris);
    EXPECT_EQ(edges.size(), 3u);

    std::vector<Point> two{{0, 0, 5}, {1, 2, 6}};
    tris.clear();
    EXPECT_EQ(Triangulate(two, tris, count, &edges), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(tris.empty());
    // Two points make no triangle, but their one segment is reported in both directions.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].p1, edges[1].p2);
    EXPECT_EQ(edges[0].p2, edges[1].p1);
    EXPECT_EQ(two.size(), 5u);
    EXPECT_EQ(two[0].z, 5.0);
}

TEST(Triangulate, CircumCircle)
{
    // The 7s show whether a failed call leaves its outputs alone, as it must for three points on a
    // line.
    double xc = 7, yc = 7, r = 7;
    EXPECT_FALSE(BuildCircumCircle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, xc, yc, r));
    EXPECT_EQ(xc, 7);
    // For a right angle the centre is the middle of the longest side, here (1, 1), at distance
    // sqrt(2) from each corner.
    EXPECT_TRUE(BuildCircumCircle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, xc, yc, r));
    EXPECT_DOUBLE_EQ(xc, 1);
    EXPECT_DOUBLE_EQ(yc, 1);
    EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));
    EXPECT_TRUE(BuildCircumCircle({0, 0, 0}, {1, 1, 0}, {2, 0, 0}, xc, yc, r));
    EXPECT_DOUBLE_EQ(xc, 1);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which next to zero is almost nothing,
    // so this needs an absolute tolerance.
    EXPECT_NEAR(yc, 0, 1e-12);
}

// The relief export feeds regular grids, where many points are co-circular and
// lie on common lines.
TEST(Triangulate, RegularGridGivesTwoTrianglesPerCellAndNoneDegenerate)
{
    // 0.1 and 0.0254 have no exact binary form, so the four corners of a cell are only nearly
    // co-circular; a step of 1 makes them exactly so.
    for (double step : {1.0, 0.1, 0.0254}) {
        std::vector<Point> pts;
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j)
                pts.emplace_back(j * step, i * step, 0.01 * (i + j));
        std::vector<DelaunayTriangle> tris;
        int count = 0;
        ASSERT_EQ(Triangulate(pts, tris, count), 0);
        EXPECT_EQ(count, 2 * 49 * 49) << "step " << step;
        double area = 0;
        for (const auto& t : tris) {
            double o = Orient(pts[t.p1], pts[t.p2], pts[t.p3]);
            // Half a cell has area step * step / 2, so Orient is about -step * step. The bound is
            // half of that, far from both the right value and zero.
            EXPECT_LT(o, -0.5 * step * step * 0.999) << "zero-area triangle";
            area -= o / 2;
        }
        // With no triangle flat or turned over, a sum equal to the 49 x 49 cells means that gaps
        // and overlaps do not show in the total area.
        EXPECT_NEAR(area, 49 * 49 * step * step, 1e-6);
    }
}

TEST(Triangulate, CollinearAndRepeatedPointsNeverGiveZeroAreaTriangles)
{
    std::vector<std::vector<Point>> cases{
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}},           // one slanted line
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},                     // one horizontal line
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},  // repeated points
        {{2, 2, 0}, {2, 2, 0}},                                 // no extent at all
    };
    // Taken by value because Triangulate sorts and lengthens the vector.
    for (auto pts : cases) {
        const int n = static_cast<int>(pts.size());
        std::vector<DelaunayTriangle> tris;
        int count = -1;
        EXPECT_EQ(Triangulate(pts, tris, count), 0);
        EXPECT_EQ(count, static_cast<int>(tris.size()));
        EXPECT_EQ(pts.size(), static_cast<std::size_t>(n + 3));
        for (const auto& t : tris)
            EXPECT_NE(Orient(pts[t.p1], pts[t.p2], pts[t.p3]), 0.0);
    }
}

TEST(Triangulate, ScatteredPointsAreDelaunay)
{
    uint32_t s = 12345;
    auto next = [&] {
        s = s * 1103515245u + 12345u;
        // Keeps 15 bits of the state, giving values from 0 to 1 with both ends possible.
        return ((s >> 16) & 0x7FFF) / 32767.0;
    };
    std::vector<Point> pts;
    for (int i = 0; i < 500; ++i)
        pts.emplace_back(next() * 100, next() * 50, next());
    std::vector<DelaunayTriangle> tris;
    int count = 0;
    ASSERT_EQ(Triangulate(pts, tris, count), 0);
    ExpectDelaunay(pts, 500, tris);
    double area = 0;
    for (const auto& t : tris)
        area -= Orient(pts[t.p1], pts[t.p2], pts[t.p3]) / 2;
    EXPECT_GT(area, 0);
    // 1000 - 2 - 60 = 938, so the check holds for a hull of up to 60 points if no point is
    // dropped.
    EXPECT_GE(count, 2 * 500 - 2 - 60);  // 2n - 2 - h with a modest hull
}

std::vector<Point> ScatteredPoints(int count)
{
    std::vector<Point> scattered;
    std::uint32_t seed = 7;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Coordinates run from 0 to 999.99 in steps of 0.01. Drawing x in its own statement fixes
        // which number becomes x; the order of two arguments in one call would be unspecified.
        const double x = (seed >> 8) % 100000 / 100.0;
        seed = seed * 1664525u + 1013904223u;
        scattered.emplace_back(x, (seed >> 8) % 100000 / 100.0, 0.0);
    }
    return scattered;
}

} // namespace

// Asked between its points, a no ends the work at once with nothing appended;
// asked and always answered yes, the result is the one without asking.
TEST(Triangulate, StopsWhenAskedToBetweenItsPoints)
{
    const std::vector<Point> scattered = ScatteredPoints(20000);
    for (const int stopAt : {0, 3}) {
        SCOPED_TRACE(stopAt);
        std::vector<Point> points = scattered;
        // One entry is there beforehand, so a stop that cleared the vector would show as clearly
        // as one that appended to it.
        std::vector<DelaunayTriangle> triangles(1);
        std::vector<double> shares;
        int count = -1;
        const auto keepGoing = [&](double share) {
            shares.push_back(share);
            // The share is stored before the test, so stopAt counts the yeses: for 3, asks one to
            // three pass and the fourth gets the no. A total of stopAt + 1 proves that nothing is
            // asked after a no.
            return static_cast<int>(shares.size()) <= stopAt;
        };
        EXPECT_EQ(Triangulate(points, triangles, count, nullptr, keepGoing), kTriangulateStopped);
        EXPECT_EQ(static_cast<int>(shares.size()), stopAt + 1);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_LT(shares.back(), 1.0);
        EXPECT_EQ(triangles.size(), 1u);
        // Starting from -1, this shows that count is set even when the work stops.
        EXPECT_EQ(count, 0);
    }
    std::vector<Point> asked = scattered, plain = scattered;
    std::vector<DelaunayTriangle> withAsking, without;
    int askedCount = 0, plainCount = 0;
    ASSERT_EQ(Triangulate(asked, withAsking, askedCount, nullptr, [](double) { return true; }), 0);
    ASSERT_EQ(Triangulate(plain, without, plainCount), 0);
    ASSERT_EQ(askedCount, plainCount);
    // Both runs must list the triangles in the same order too, not just hold the same set.
    for (std::size_t i = 0; i < without.size(); ++i)
        EXPECT_TRUE(withAsking[i].p1 == without[i].p1 && withAsking[i].p2 == without[i].p2 &&
                    withAsking[i].p3 == without[i].p3);
}

// On millions of points the sorts before the first point and the making of the
// triangles after the last take seconds: they ask too, with the share at its
// start and at its end, and a no there ends the work with nothing appended.
TEST(Triangulate, AsksInItsSortsAndAsItMakesItsTriangles)
{
    const std::vector<Point> scattered = ScatteredPoints(100000);
    std::vector<double> shares;
    {
        std::vector<Point> points = scattered;
        std::vector<DelaunayTriangle> triangles;
        int count = 0;
        ASSERT_EQ(Triangulate(points, triangles, count, nullptr, [&](double share) {
                      shares.push_back(share);
                      return true;
                  }),
                  0);
    }
    // The insertions ask once at 0, before their first point.
    ASSERT_GE(std::count(shares.begin(), shares.end(), 0.0), 2);
    const auto firstAtEnd = std::find(shares.begin(), shares.end(), 1.0);
    ASSERT_NE(firstAtEnd, shares.end());
    // Stopping at 0 refuses the first ask, in the sorts. The other value is the number of asks
    // before the first share of 1.0, so the no falls while the triangles are made. This relies on
    // equal input giving the same asks again.
    for (const std::size_t stopAt : {std::size_t(0), std::size_t(firstAtEnd - shares.begin())}) {
        SCOPED_TRACE(stopAt);
        std::vector<Point> points = scattered;
        std::vector<DelaunayTriangle> triangles(1);
        std::size_t asks = 0;
        int count = -1;
        EXPECT_EQ(Triangulate(points, triangles, count, nullptr, [&](double) { return asks++ < stopAt; }),
                  kTriangulateStopped);
        EXPECT_EQ(asks, stopAt + 1);
        EXPECT_EQ(triangles.size(), 1u);
        EXPECT_EQ(count, 0);
    }
}
