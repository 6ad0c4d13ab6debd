#include "bv/triangulate.h"
#include "reference_triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Twice the signed area; exact for the small whole-number coordinates used here.
// Twice the area of the convex hull (monotone chain).
double HullArea(std::vector<Point> p)
{
    std::sort(p.begin(), p.end(),
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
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
    // Empty circles, decided exactly on the whole-number coordinates.
    for (const auto& t : tris) {
        const Point &a = pts[t.p1], &b = pts[t.p2], &c = pts[t.p3];
        for (std::size_t i = 0; i < n; ++i) {
            const Point& d = pts[i];
            const long long adx = llround(a.x - d.x), ady = llround(a.y - d.y), bdx = llround(b.x - d.x),
                            bdy = llround(b.y - d.y), cdx = llround(c.x - d.x), cdy = llround(c.y - d.y);
            const long long det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                                  (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                                  (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
            if (det < 0)  // clockwise corners: negative means strictly inside
                return ::testing::AssertionFailure() << "point " << i << " strictly inside a circumcircle";
        }
    }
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

// All the whole-number points of one circle, alone, with the centre, and moved
// and scaled so that their coordinates are no longer exact in binary.
TEST(Triangulate, PointsOnOneCircleGiveATriangulation)
{
    std::vector<Point> circle;
    for (int x = -65; x <= 65; ++x)
        for (int y = -65; y <= 65; ++y)
            if (x * x + y * y == 65 * 65)
                circle.emplace_back(x, y, 0.0);
    ASSERT_EQ(circle.size(), 36u);
    const struct {
        bool centre;
        double step, x0, y0;
    } cases[] = {{false, 1, 0, 0}, {true, 1, 0, 0}, {false, 0.1, 1000.3, -300.7}, {true, 0.0254, -12.5, 40.1}};
    for (const auto& c : cases) {
        std::vector<Point> pts;
        for (const Point& p : circle)
            pts.emplace_back(c.x0 + p.x * c.step, c.y0 + p.y * c.step, 0.0);
        if (c.centre)
            pts.emplace_back(c.x0, c.y0, 0.0);
        const std::size_t n = pts.size();
        std::vector<DelaunayTriangle> tris;
        int count = 0;
        ASSERT_EQ(Triangulate(pts, tris, count), 0);
        EXPECT_EQ(count, c.centre ? 36 : 34) << "step " << c.step;
        for (Point& p : pts) {
            p.x = std::round((p.x - c.x0) / c.step);
            p.y = std::round((p.y - c.y0) / c.step);
        }
        EXPECT_TRUE(IsTriangulation(pts, n, tris)) << "step " << c.step << (c.centre ? " with centre" : "");
    }
}

} // namespace
