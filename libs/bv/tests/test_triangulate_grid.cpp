#include "bv/triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Twice the signed area; exact for the small whole-number coordinates used here.
double Orient(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Twice the area of the convex hull (monotone chain).
double HullArea(std::vector<Point> p)
{
    std::sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Point> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Orient(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Orient(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    double area = 0;
    for (std::size_t i = 0; i + 1 < k; ++i)
        area += h[i].x * h[i + 1].y - h[i + 1].x * h[i].y;
    return area;
}

// A triangulation of the points: every triangle clockwise with area, no edge
// used twice in one direction, and the areas adding up to the hull exactly.
::testing::AssertionResult IsTriangulation(const std::vector<Point>& pts, std::size_t n,
                                           const std::vector<DelaunayTriangle>& tris)
{
    double area = 0;
    std::vector<std::pair<int, int>> edges;
    for (const auto& t : tris) {
        const double o = Orient(pts[t.p1], pts[t.p2], pts[t.p3]);
        if (!(o < 0))
            return ::testing::AssertionFailure() << "triangle not clockwise or without area";
        area -= o;
        edges.push_back({t.p1, t.p2});
        edges.push_back({t.p2, t.p3});
        edges.push_back({t.p3, t.p1});
    }
    std::sort(edges.begin(), edges.end());
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
        return ::testing::AssertionFailure() << "an edge is used twice the same way (overlap)";
    const double hull = HullArea(std::vector<Point>(pts.begin(), pts.begin() + std::ptrdiff_t(n)));
    if (area != hull)
        return ::testing::AssertionFailure() << "triangle areas " << area << " against hull " << hull;
    return ::testing::AssertionSuccess();
}

// Grid corners are full of co-circular quadruples and collinear runs, where
// rounded in-circle tests used to give overlapping triangles.
TEST(Triangulate, RandomSubsetsOfGridCornersGiveATriangulation)
{
    std::mt19937 gen(20261212u);
    int failures = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int W = 3 + int(gen() % 12), H = 3 + int(gen() % 12);
        const unsigned keepPercent = 20 + gen() % 80;
        const double step = (trial % 3 == 0) ? 1.0 : (trial % 3 == 1 ? 0.1 : 0.0254);
        std::vector<Point> pts;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                const bool rim = i == 0 || j == 0 || i == W - 1 || j == H - 1;
                if (rim || gen() % 100 < keepPercent)
                    pts.emplace_back(i * step, j * step, 0.0);
            }
        std::shuffle(pts.begin(), pts.end(), gen);
        const std::size_t n = pts.size();
        std::vector<DelaunayTriangle> tris;
        int count = 0;
        ASSERT_EQ(Triangulate(pts, tris, count), 0);
        // Compare in whole grid units so the area sums are exact.
        std::vector<Point> units(pts);
        for (Point& p : units) {
            p.x = std::round(p.x / step);
            p.y = std::round(p.y / step);
        }
        auto sound = IsTriangulation(units, n, tris);
        if (!sound)
            ++failures;
        EXPECT_TRUE(sound) << "trial " << trial << ": " << W << " x " << H << ", " << n << " points";
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
