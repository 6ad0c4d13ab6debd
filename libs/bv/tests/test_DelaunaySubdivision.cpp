/*
 * Checks a Delaunay subdivision through its public calls: each test starts from one large outer
 * triangle, and the tests that insert sites or edges keep them well inside it. The faces and edges
 * are then read back and compared with counts worked out by hand, with the turning sense of each
 * face, or with a brute-force geometric check. Faces come in two views: the inner ones, which
 * leave out those touching the outer corners, and the full list, which also holds the outer face.
 */
#include "bv/DelaunaySubdivision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Counter-clockwise, and far larger than the points inserted, which stay within 4 units of the
// origin on each axis.
const Point kA(-100, -100, 0), kB(100, -100, 0), kC(0, 100, 0);

// Only the sign is used: positive for counter-clockwise, negative for clockwise.
double Area2(const PointTriangle& t)
{
    return quadedge::TriArea(t.vertex0, t.vertex1, t.vertex2);
}

// Faces as sets of their rounded vertex positions, to find repeats.
using FaceKey = std::array<std::tuple<long long, long long>, 3>;
// Sorting makes the key independent of the vertex a face starts at and of its direction. Height is
// left out, so vertices that differ only in z give the same key.
FaceKey Key(const PointTriangle& t)
{
    auto k = [](const Point& p) { return std::make_tuple(std::llround(p.x * 1e9), std::llround(p.y * 1e9)); };
    FaceKey f{k(t.vertex0), k(t.vertex1), k(t.vertex2)};
    std::sort(f.begin(), f.end());
    return f;
}

TEST(DelaunaySubdivision, FreshSubdivisionHasNoInnerEdges)
{
    DelaunaySubdivision sub(kA, kB, kC);
    int calls = 0;
    sub.ForEachEdge([&](const Point&, const Point&) { ++calls; });
    EXPECT_EQ(calls, 0);
    std::vector<PointTriangle> tris;
    EXPECT_EQ(sub.GetTriangles(tris, true), 0);
    EXPECT_EQ(sub.GetTriangles(tris, false), 2);  // the triangle and the outer face
    // Both faces have the same three corners seen from opposite sides, so exactly one of the areas
    // is positive.
    EXPECT_NE(Area2(tris[0]) > 0, Area2(tris[1]) > 0);
}

TEST(DelaunaySubdivision, InsertionsReportTheirTrianglesAndFacesAddUp)
{
    DelaunaySubdivision sub(kA, kB, kC);
    std::vector<PointTriangle> at;
    EXPECT_TRUE(sub.InsertSite(Point(0, 0, 0), &at));
    EXPECT_EQ(at.size(), 3u);
    for (const Point& p : {Point(1, 0.5, 0), Point(-1, 0.3, 0), Point(0.2, -1, 0)}) {
        at.clear();
        // A copy, because insertion may shift the point by up to 5e-6 per axis and the triangles
        // are compared with the shifted position.
        Point q = p;
        EXPECT_TRUE(sub.InsertSite(q, &at));
        EXPECT_LE(std::fabs(q.x - p.x), 5e-6);
        EXPECT_LE(std::fabs(q.y - p.y), 5e-6);
        EXPECT_GE(at.size(), 3u);
        for (const auto& t : at) {
            EXPECT_TRUE(t.vertex0.IsIdentical(q)) << "triangles start at the new vertex";
            EXPECT_LT(Area2(t), 0) << "listed clockwise";
        }
    }
    std::vector<PointTriangle> inner;
    // The first point lies inside the triangle of the other three, so the inner faces are the
    // three around it.
    EXPECT_EQ(sub.GetTriangles(inner, true), 3);
    for (const auto& t : inner)
        EXPECT_GT(Area2(t), 0);
    std::vector<PointTriangle> all;
    // Each site inside a face adds two triangles: 4 sites give 2 * 4 + 1 = 9, and the outer face
    // makes 10.
    EXPECT_EQ(sub.GetTriangles(all, false), 2 * 4 + 1 + 1);

    int edges = 0;
    sub.ForEachEdge([&](const Point& o, const Point& d) {
        ++edges;
        EXPECT_LT(std::fabs(o.x), 2);
        EXPECT_LT(std::fabs(d.x), 2);
    });
    EXPECT_EQ(edges, 2 * 6);  // 4 points, 3 triangles: 6 edges, each both ways
}

TEST(DelaunaySubdivision, DuplicatesAreRefusedButADifferentHeightIsANewVertex)
{
    DelaunaySubdivision sub(kA, kB, kC);
    ASSERT_TRUE(sub.InsertSite(Point(1, 1, 2)));
    ASSERT_TRUE(sub.InsertSite(Point(3, 1, 2)));
    // A refused point must leave no trace: the record count stays, and the faces come back the
    // same and in the same order.
    const std::size_t records = sub.RecordCount();
    std::vector<PointTriangle> before;
    sub.GetTriangles(before, false);

    // The jitter is at most 5e-6 per axis, so the point stays within 1e-5 of the vertex.
    EXPECT_FALSE(sub.InsertSite(Point(1 + 2e-6, 1, 2 + 2e-6)));
    EXPECT_EQ(sub.RecordCount(), records);
    std::vector<PointTriangle> after;
    sub.GetTriangles(after, false);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(Key(after[i]), Key(before[i]));

    EXPECT_TRUE(sub.InsertSite(Point(1, 1, 2.001)));
}

TEST(DelaunaySubdivision, InsertEdgeAddsPointsOnlyWhereEdgesCross)
{
    DelaunaySubdivision sub(kA, kB, kC);
    for (const Point& p : {Point(0, 0, 0), Point(4, 0, 0), Point(4, 4, 0), Point(0, 4, 0), Point(2, 2, 0)})
        ASSERT_TRUE(sub.InsertSite(p));
    // Along the segment from (0,0) to (2,2) lies an edge of the triangulation: nothing crosses it.
    EXPECT_EQ(sub.InsertEdge(Point(0.0, 0.0, 0), Point(2, 2, 0)), 0);

    // A segment through the lower triangle crosses the two edges to the centre.
    std::vector<PointTriangle> at;
    // The line y = 1 meets the diagonals of the square at (1,1) and (3,1), which are the two
    // points counted; the ends of the segment are not.
    int added = sub.InsertEdge(Point(0.5, 1, 0), Point(3.5, 1, 0), &at);
    EXPECT_EQ(added, 2);
    EXPECT_FALSE(at.empty());
    // Afterwards no edge crosses the segment away from its ends.
    sub.ForEachEdge([&](const Point& s, const Point& d) {
        // Heights are set to zero so that the lines are compared in the plane. The margin of 1e-3
        // lets edges meet the segment at the added points.
        Point A(0.5, 1, 0), X;
        double t = 0, v = 0;
        if (A.ClosestPointsOfLines(Point(3.5, 1, 0), Point(s.x, s.y, 0), Point(d.x, d.y, 0), t, v, X)) {
            EXPECT_FALSE(t > 1e-3 && t < 1 - 1e-3 && v > 1e-3 && v < 1 - 1e-3)
                << s.x << "," << s.y << " - " << d.x << "," << d.y;
        }
    });
}

TEST(DelaunaySubdivision, ManyScatteredPointsKeepTheEmptyCircleProperty)
{
    // A private generator with a fixed seed: the shared C library one would make
    // the test depend on whatever else ran before it.
    uint32_t state = 20240611;
    // A linear congruential generator modulo 2^32. The low 8 bits, which repeat soonest, are
    // dropped, and the other 24 divided by 2^24 give a value from 0 to just below 1.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    DelaunaySubdivision sub(Point(-1000, -1000, 0), Point(1000, -1000, 0), Point(0, 1000, 0));
    int inserted = 0;
    for (int i = 0; i < 2000; ++i)
        inserted += sub.InsertSite(Point(next() * 100, next() * 100, next())) ? 1 : 0;
    EXPECT_EQ(inserted, 2000);

    std::vector<PointTriangle> all;
    sub.GetTriangles(all, false);
    EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * inserted + 1 + 1));

    std::vector<PointTriangle> tris;
    sub.GetTriangles(tris, true);
    std::set<FaceKey> seen;
    std::vector<Point> vertices;
    for (const auto& t : tris) {
        ASSERT_GT(Area2(t), 0) << "every face counter-clockwise, none degenerate";
        EXPECT_TRUE(seen.insert(Key(t)).second) << "a face listed twice";
        vertices.push_back(t.vertex0);
    }
    // Circumcircle of each face against every vertex.
    for (const auto& t : tris) {
        // The circumcentre is (ux, uy); d is four times the signed area, non-zero after the check
        // above. For (0,0), (2,0), (0,2), d is 8, the centre (1,1) and r the root of 2.
        const Point &a = t.vertex0, &b = t.vertex1, &c = t.vertex2;
        double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        double ux = ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
                     (c.x * c.x + c.y * c.y) * (a.y - b.y)) / d;
        double uy = ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
                     (c.x * c.x + c.y * c.y) * (b.x - a.x)) / d;
        double r = std::hypot(a.x - ux, a.y - uy);
        // The face's own corners lie at distance r, so a relative slack absorbs the rounding.
        for (const Point& p : vertices)
            ASSERT_GE(std::hypot(p.x - ux, p.y - uy), r * (1 - 1e-9));
    }
}

TEST(DelaunaySubdivision, TriangleFromEdgesNeedsASharedEnd)
{
    DelaunaySubdivision sub(kA, kB, kC);
    // The edges are given their ends directly and never joined to the subdivision, which serves
    // only to make them.
    auto* e = sub.MakeEdge();
    auto* f = sub.MakeEdge();
    auto* g = sub.MakeEdge();
    quadedge::EndPoints(e, std::make_shared<Point>(0, 0, 0), std::make_shared<Point>(1, 0, 0));
    quadedge::EndPoints(f, std::make_shared<Point>(1, 0, 0), std::make_shared<Point>(0, 1, 0));
    quadedge::EndPoints(g, std::make_shared<Point>(5, 5, 0), std::make_shared<Point>(6, 5, 0));
    PointTriangle t;
    // The shared end (1,0,0) is two separate Point objects, so it has to be recognised by position
    // and not by pointer.
    ASSERT_TRUE(quadedge::TriangleFromEdges(e, f, t));
    EXPECT_TRUE(t.vertex2.IsIdentical(Point(0, 1, 0)));
    EXPECT_FALSE(quadedge::TriangleFromEdges(e, g, t));
}

} // namespace
