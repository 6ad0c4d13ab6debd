#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "bv/PathSimplifier.h"
#include "bv/Polyline.h"
#include "bv/progress.h"

namespace {

// The pre-pass as a walk over the whole list: from each kept point, follow
// the points near the segment to the next one; a run of more than one keeps
// only its ends.
std::vector<Point> ReferenceCollinearRuns(const std::vector<Point>& p, double tol)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return p;
    std::vector<char> removed(n, 0);
    std::size_t i = 0;
    while (i + 3 < n) {
        std::size_t k = i + 2;
        while (k < n && PointSegmentDistanceSquared(p[i], p[i + 1], p[k]) < tol * tol)
            ++k;
        const std::size_t e = k - 1;
        if (e - i > 1) {
            for (std::size_t j = i + 1; j < e; ++j)
                removed[j] = 1;
            i = e + 1;
        } else {
            ++i;
        }
    }
    std::vector<Point> kept;
    for (std::size_t j = 0; j < n; ++j)
        if (!removed[j])
            kept.push_back(p[j]);
    return kept;
}

// A raster-like path in single precision: straight stretches (collinear runs
// of every length, some ending the path), bumps, exact repeats and turns.
std::vector<Pointf> RasterPath(std::size_t n, unsigned seed, double zBase = 5.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Pointf> path;
    double x = -3.0, y = -1.0, z = zBase;
    while (path.size() < n) {
        const int kind = static_cast<int>(unit(rng) * 4);
        const std::size_t run = 1 + static_cast<std::size_t>(unit(rng) * unit(rng) * 400);
        const double dz = kind == 0 ? 0.0 : (unit(rng) - 0.5) * 0.02;
        for (std::size_t k = 0; k < run && path.size() < n; ++k) {
            x += 0.05;
            if (kind == 1)
                z += dz;
            else if (kind == 2)
                z = zBase + 0.3 * std::sin(x * 3.0);
            else if (kind == 3 && unit(rng) < 0.2)
                y += 0.1;  // a turn along the boundary
            path.emplace_back(Point(x, y, z));
            if (unit(rng) < 0.01)
                path.push_back(path.back());  // an exact repeat
        }
    }
    path.resize(n);
    return path;
}

CPolyline Widened(const std::vector<Pointf>& path, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    CPolyline p;
    for (std::size_t k = from; k < std::min(to, path.size()); ++k)
        p.Add(Point(path[k]));
    return p;
}

std::vector<Pointf> Simplified(const std::vector<Pointf>& path, double tol, std::size_t pieceSize)
{
    bv::PathSimplifier s(tol, pieceSize);
    std::vector<Pointf> out;
    for (const Pointf& p : path) {
        s.Add(p);
        if (s.PieceFull()) {
            EXPECT_TRUE(s.Flush(out, [](double) { return false; }));
        }
    }
    EXPECT_TRUE(s.Flush(out, [](double) { return false; }));
    EXPECT_TRUE(s.Empty());
    return out;
}

void ExpectSame(const std::vector<Pointf>& got, const CPolyline& expected, const char* what)
{
    ASSERT_EQ(got.size(), static_cast<std::size_t>(expected.Size())) << what;
    for (std::size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(Point(got[k]).IsIdentical(expected.At(static_cast<int>(k)))) << what << " at " << k;
}

} // namespace

TEST(CollinearRuns, ThePointByPointPrePassKeepsWhatTheWholeWalkKeeps)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const std::vector<Pointf> path = RasterPath(2 + seed * 97, seed);
        CPolyline p = Widened(path);
        const std::vector<Point> expected = ReferenceCollinearRuns(p.points, 0.004);
        const int removed = p.RemoveCollinearRuns(0.004, nullptr);
        EXPECT_EQ(removed, static_cast<int>(path.size() - expected.size())) << seed;
        ASSERT_EQ(p.points.size(), expected.size()) << seed;
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_TRUE(p.points[k].IsIdentical(expected[k])) << seed << " at " << k;
    }
    // A list that is one run from end to end, and the shortest lists.
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 9}) {
        CPolyline line;
        for (std::size_t k = 0; k < n; ++k)
            line.Add(Point(static_cast<double>(k), 0, 0));
        const std::vector<Point> expected = ReferenceCollinearRuns(line.points, 0.01);
        line.RemoveCollinearRuns(0.01, nullptr);
        EXPECT_EQ(line.points.size(), expected.size()) << n;
    }
}

// Arriving a point at a time, held in single precision, a path is simplified
// to exactly the points its widened copy keeps: whole as CPolyline::Simplify,
// on both sides of the pre-pass's size and of the split on the workers, and
// in pieces as SimplifyInChunks.
TEST(PathSimplifier, KeepsWhatTheWidenedPolylineKeeps)
{
    const struct {
        std::size_t points;
        std::size_t piece;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {700, 0}, {100000, 0}, {100001, 0}, {250000, 0},
                 {250000, 100000}, {250001, 120000}, {7, 3}, {8, 3}, {400001, 0}};
    for (const auto& c : cases) {
        // Heights about 0 as well: the sign and the exponent change between neighbours.
        const std::vector<Pointf> path =
            RasterPath(c.points, static_cast<unsigned>(c.points + c.piece), c.points % 2 == 0 ? 5.0 : 0.0);
        for (const double tol : {0.0002, 0.002}) {
            CPolyline expected = Widened(path);
            if (c.piece == 0)
                expected.Simplify(tol);
            else
                expected.SimplifyInChunks(tol, bv::progress::Create(), static_cast<int>(c.piece));
            ExpectSame(Simplified(path, tol, c.piece), expected, "path");
        }
    }
}

TEST(PathSimplifier, ACancelAppendsNothing)
{
    bv::PathSimplifier s(0.001, 0);
    for (const Pointf& p : RasterPath(200000, 3))
        s.Add(p);
    std::vector<Pointf> out;
    EXPECT_FALSE(s.Flush(out, [](double) { return true; }));
    EXPECT_TRUE(out.empty());
}
