// The fast triangulation against the plain sweep it replaced: for points in
// general position the Delaunay triangulation is unique, so both must give the
// same triangles, boundary edges, circles and completion flags.
#include "bv/triangulate.h"
#include "reference_triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

using Triple = std::array<int, 3>;

// Each triangle as its vertex indices rotated to start at the smallest, so the
// turning sense stays part of what is compared.
std::set<Triple> TriangleSet(const std::vector<DelaunayTriangle>& tris)
{
    std::set<Triple> s;
    for (const auto& t : tris) {
        Triple v{t.p1, t.p2, t.p3};
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        s.insert(v);
    }
    return s;
}

std::multiset<std::pair<int, int>> DirectedEdges(const std::vector<DelaunayEdge>& edges)
{
    std::multiset<std::pair<int, int>> s;
    for (const auto& e : edges)
        s.insert({e.p1, e.p2});
    return s;
}

struct Run {
    std::vector<Point> points;
    std::vector<DelaunayTriangle> tris;
    std::vector<DelaunayEdge> edges;
    int count = -1;
    int result = -1;
};

template <class F> Run RunOn(const std::vector<Point>& input, F&& triangulate)
{
    Run r;
    r.points = input;
    r.result = triangulate(r.points, r.tris, r.count, &r.edges);
    return r;
}

void ExpectSameResult(const std::vector<Point>& input)
{
    const Run fast = RunOn(input, [](auto&&... a) { return Triangulate(a...); });
    const Run ref = RunOn(input, [](auto&&... a) { return reference::Triangulate(a...); });
    ASSERT_EQ(fast.result, 0);
    ASSERT_EQ(ref.result, 0);
    ASSERT_EQ(fast.points.size(), ref.points.size());
    for (std::size_t i = 0; i < fast.points.size(); ++i)
        ASSERT_TRUE(fast.points[i].x == ref.points[i].x && fast.points[i].y == ref.points[i].y) << i;
    EXPECT_EQ(fast.count, ref.count);
    EXPECT_EQ(TriangleSet(fast.tris), TriangleSet(ref.tris));
    EXPECT_EQ(DirectedEdges(fast.edges), DirectedEdges(ref.edges));

    // Circle and completion flag of each triangle as the sweep left them.
    std::vector<const DelaunayTriangle*> a, b;
    for (const auto& t : fast.tris)
        a.push_back(&t);
    for (const auto& t : ref.tris)
        b.push_back(&t);
    auto key = [](const DelaunayTriangle* t) {
        Triple v{t->p1, t->p2, t->p3};
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        return v;
    };
    auto byKey = [&](const DelaunayTriangle* x, const DelaunayTriangle* y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), byKey);
    std::sort(b.begin(), b.end(), byKey);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The circle is formed from the corners in another order: equal to rounding.
        const double tol = 1e-9 * (std::fabs(b[i]->xc) + std::fabs(b[i]->yc) + b[i]->r);
        EXPECT_NEAR(a[i]->xc, b[i]->xc, tol);
        EXPECT_NEAR(a[i]->yc, b[i]->yc, tol);
        EXPECT_NEAR(a[i]->r, b[i]->r, tol);
        EXPECT_EQ(a[i]->complete, b[i]->complete);
    }
}

std::vector<Point> RandomPoints(int n, unsigned seed, double w, double h)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ux(0, w), uy(0, h), uz(-1, 1);
    std::vector<Point> p;
    p.reserve(n);
    for (int i = 0; i < n; ++i)
        p.emplace_back(ux(gen), uy(gen), uz(gen));
    return p;
}

TEST(TriangulateReference, RandomPointsGiveTheSweepsTriangles)
{
    ExpectSameResult(RandomPoints(100000, 7, 300, 200));
    // Clustered: most points in a small corner of a wide extent.
    std::vector<Point> clustered = RandomPoints(3000, 11, 1, 1);
    const std::vector<Point> far = RandomPoints(40, 12, 1000, 10);
    clustered.insert(clustered.end(), far.begin(), far.end());
    ExpectSameResult(clustered);
}

TEST(TriangulateReference, SmallSetsMatchTheSweep)
{
    for (int n = 1; n <= 12; ++n)
        for (unsigned seed = 1; seed <= 20; ++seed)
            ExpectSameResult(RandomPoints(n, seed * 100 + n, 10, 10));
}

} // namespace
