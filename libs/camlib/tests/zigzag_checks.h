#pragma once
// Checks of zig-zag clearing results against brute-force references: where the
// region's pieces of each pass line lie, and whether paths keep to the region.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../../bv/tests/region_oracle.h"
#include "bv/Polyline.h"

namespace zigzag_checks {

inline CPolyline Rect(double x0, double y0, double x1, double y1, bool closed = true, double z = 0.0)
{
    CPolyline p;
    p.Add(Point(x0, y0, z));
    p.Add(Point(x1, y0, z));
    p.Add(Point(x1, y1, z));
    p.Add(Point(x0, y1, z));
    if (closed)
        p.Add(Point(x0, y0, z));
    return p;
}

inline CPolyline FromXY(const std::vector<std::pair<double, double>>& xy)
{
    CPolyline p;
    for (auto [x, y] : xy)
        p.Add(Point(x, y, 0.0));
    return p;
}

inline region_oracle::Ring ToRing(const CPolyline& p)
{
    region_oracle::Ring ring;
    for (int i = 0; i < p.Size(); ++i)
        ring.emplace_back(p.At(i).x, p.At(i).y);
    return ring;
}

inline std::vector<CPolyline> Rotated(const std::vector<CPolyline>& outlines, double degrees)
{
    std::vector<CPolyline> result = outlines;
    for (CPolyline& p : result)
        for (int i = 0; i < p.Size(); ++i)
            p.At(i).RotateZDegrees(degrees);
    return result;
}

// The z of the outlines where a point lies on one of their edges (within tol in
// XY); false when it lies on none.
inline bool OutlineZ(const std::vector<CPolyline>& outlines, const Point& q, double tol, double& z)
{
    for (const CPolyline& p : outlines)
        for (int i = 0; i < p.Size(); ++i) {
            const Point& a = p.At(i);
            const Point& b = p.At((i + 1) % p.Size());
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
            if (std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y) <= tol) {
                z = a.z + t * (b.z - a.z);
                return true;
            }
        }
    return false;
}

// The pieces of the line y = c inside the outlines by the even-odd rule, as x
// intervals; assumes no vertex lies on the line.
inline std::vector<std::pair<double, double>> InsidePieces(const std::vector<CPolyline>& outlines, double c)
{
    std::vector<double> xs;
    for (const CPolyline& p : outlines)
        for (int i = 0; i < p.Size(); ++i) {
            const Point& a = p.At(i);
            const Point& b = p.At((i + 1) % p.Size());
            if ((a.y < c) != (b.y < c))
                xs.push_back(a.x + (c - a.y) / (b.y - a.y) * (b.x - a.x));
        }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<double, double>> pieces;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        pieces.emplace_back(xs[i], xs[i + 1]);
    return pieces;
}

// The paths, given in the frame where the passes run along X at y = first + k * step:
// every point lies on an outline edge and carries its interpolated z; every segment
// stays inside the region or on its boundary; every piece of every pass line inside
// the region is cut exactly once, and no other segment runs along a pass.
inline void ExpectSoundZigZag(const std::vector<CPolyline>& outlines, const std::vector<CPolyline>& paths,
                              double first, double step, int passCount, const std::string& what)
{
    constexpr double tol = 1e-6;
    std::vector<region_oracle::Ring> rings;
    for (const CPolyline& p : outlines)
        rings.push_back(ToRing(p));
    auto onBoundary = [&](const Point& q) {
        double z;
        return OutlineZ(outlines, q, tol, z);
    };
    std::vector<std::pair<int, std::pair<double, double>>> cut;  // pass number, x interval
    for (const CPolyline& path : paths) {
        for (int i = 0; i < path.Size(); ++i) {
            const Point& q = path.At(i);
            double z = 0;
            ASSERT_TRUE(OutlineZ(outlines, q, tol, z)) << what << ": point " << q.x << "," << q.y << " is off the boundary";
            EXPECT_NEAR(q.z, z, tol) << what;
        }
        for (int i = 0; i + 1 < path.Size(); ++i) {
            const Point& a = path.At(i);
            const Point& b = path.At(i + 1);
            for (double t : {0.25, 0.5, 0.75}) {
                const Point m = a + (b - a) * t;
                EXPECT_TRUE(region_oracle::InsideEvenOdd(rings, m.x, m.y) || onBoundary(m))
                    << what << ": segment leaves the region at " << m.x << "," << m.y;
            }
            if (std::fabs(a.y - b.y) <= tol && std::fabs(a.x - b.x) > tol) {
                const double k = (a.y - first) / step;
                if (std::fabs(k - std::round(k)) <= tol / step)
                    cut.emplace_back(int(std::lround(k)), std::minmax(a.x, b.x));
            }
        }
    }
    std::size_t expected = 0;
    for (int k = 0; k < passCount; ++k)
        for (auto piece : InsidePieces(outlines, first + k * step)) {
            ++expected;
            const auto hit = std::count_if(cut.begin(), cut.end(), [&](const auto& c) {
                return c.first == k && std::fabs(c.second.first - piece.first) <= tol &&
                       std::fabs(c.second.second - piece.second) <= tol;
            });
            EXPECT_EQ(hit, 1) << what << ": pass " << k << " piece " << piece.first << ".." << piece.second;
        }
    EXPECT_EQ(cut.size(), expected) << what << ": segments along passes that are not pass pieces";
}

// A counter-clockwise star around (50, 50) and up to three clockwise stars inside
// it, apart from each other; vertex heights vary at random.
inline std::vector<CPolyline> RandomRegion(std::mt19937& rng, int islands)
{
    std::uniform_int_distribution<int> vertices(8, 40);
    std::uniform_real_distribution<double> height(-5.0, 5.0);
    auto make = [&](const region_oracle::Ring& ring, bool island) {
        CPolyline p;
        for (auto [x, y] : ring)
            p.Add(Point(x, y, height(rng)));
        if (island)
            p.Reverse();
        return p;
    };
    std::vector<CPolyline> outlines{make(region_oracle::RandomStar(rng, vertices(rng), 50, 50, 30, 45), false)};
    const double slots[4][2] = {{37, 37}, {63, 37}, {63, 63}, {37, 63}};
    for (int i = 0; i < islands; ++i)
        outlines.push_back(make(region_oracle::RandomStar(rng, vertices(rng), slots[i][0], slots[i][1], 3, 8), true));
    return outlines;
}

}  // namespace zigzag_checks
