/*
 * Checks the refinement of a relief into triangles and the drawing of triangles onto a cell grid.
 * TriangulateRelief starts from the rectangle of the corners and keeps adding the cell with the
 * largest error until the tolerance holds, the pass limit is reached or the stop callback says so.
 * The plain scan serves as the reference for the faster maximum tree, and the two must agree in
 * each choice. The rasterizer is tested apart, for covering each cell exactly once, because
 * triangles that share an edge must neither overlap nor leave a gap.
 */
#include "brenvik/ReliefTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ReliefTestSupport.h"

namespace {

// The heights are 2 plus or minus 1.5 before noise. The standard fixes the output of mt19937 but
// not that of the distributions, so noisy values may differ between libraries, and the tests
// compare runs with each other instead of with fixed numbers.
std::vector<float> Bumps(int w, int h, unsigned seed, double noise)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<float> z(std::size_t(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            z[std::size_t(i + j * w)] =
                float(2.0 + 1.5 * std::sin(i * 0.35) * std::cos(j * 0.27) + (noise > 0 ? jitter(rng) : 0.0));
    return z;
}

ReliefTriangulation Triangulate(const bvReliefModel& relief, double tolerance, ReliefScan scan = ReliefScan::MaximumTree,
                        int stopAtQuery = -1)
{
    // Queries count from 0, so a stopAtQuery of 3 stops at the fourth, and the default -1 is never
    // reached.
    int queries = 0;
    return TriangulateRelief(
        relief, tolerance, [&] { return queries++ == stopAtQuery; }, nullptr, scan);
}

std::vector<PointTriangle> Mesh(DelaunaySubdivision& mesh)
{
    std::vector<PointTriangle> triangles;
    // With true the corners of the enclosing triangle stay out of the result: a flat relief yields
    // just two triangles.
    mesh.GetTriangles(triangles, true);
    return triangles;
}

// Barycentric weights of p in t (x and y only).
bool Weights(const PointTriangle& t, double x, double y, double slack, double w[3])
{
    const Point &a = t.vertex0, &b = t.vertex1, &c = t.vertex2;
    // This is twice the signed area. Dividing by it cancels the sign, so the weights of an inner
    // point are positive for either winding.
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0)
        return false;
    w[0] = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
    w[1] = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
    w[2] = 1 - w[0] - w[1];
    return w[0] >= -slack && w[1] >= -slack && w[2] >= -slack;
}

TEST(ReliefTriangulation, WithinToleranceAfterTheCornersGivesTheRectangle)
{
    // All zero, and heights that never exceed the tolerance.
    std::vector<float> low(30);
    // The width 6 is a multiple of 3, so the height depends on the column alone: 0, 0.05, 0.1, 0,
    // 0.05, 0.1. The rectangle rises from 0 to 0.1, and the worst error, at column 2, is 0.1 -
    // 0.04 = 0.06.
    for (std::size_t k = 0; k < low.size(); ++k)
        low[k] = float(k % 3) * 0.05f;
    for (const auto& heights : {std::vector<float>(), low}) {
        auto relief = MakeRelief(6, 5, heights, 0.5);
        ReliefTriangulation result = Triangulate(*relief, 0.1);
        EXPECT_FALSE(result.stopped);
        EXPECT_TRUE(result.chosen.empty());
        // A run that ends within the tolerance reports 0, not the error that remains.
        EXPECT_EQ(result.largestError, 0.0);
        const auto triangles = Mesh(*result.triangulation);
        ASSERT_EQ(triangles.size(), 2u);
        double area = 0;
        for (const PointTriangle& t : triangles) {
            // TriArea gives twice the area, hence the factor 2 in the sum expected below.
            area += std::fabs(quadedge::TriArea(t.vertex0, t.vertex1, t.vertex2));
            for (const Point* p : {&t.vertex0, &t.vertex1, &t.vertex2}) {
                EXPECT_TRUE(std::fabs(p->x) < 1e-5 || std::fabs(p->x - 2.5) < 1e-5) << p->x;
                EXPECT_TRUE(std::fabs(p->y) < 1e-5 || std::fabs(p->y - 2.0) < 1e-5) << p->y;
            }
        }
        EXPECT_NEAR(area, 2 * 2.5 * 2.0, 1e-4);
    }
}

TEST(ReliefTriangulation, TheLargestErrorGoesFirstAndTheFirstOfEqualsWins)
{
    struct Case {
        std::vector<std::pair<int, int>> raised;  // cells raised by 1, the first a little more when `larger`
        bool larger;
        std::int64_t first;  // column + row * 8
    };
    const Case cases[] = {
        {{{3, 4}}, false, 3 + 4 * 8},
        {{{5, 2}, {2, 4}}, true, 5 + 2 * 8},
        {{{2, 4}, {5, 2}}, false, 5 + 2 * 8},  // equal: the lower row first
        {{{5, 3}, {2, 3}}, false, 2 + 3 * 8},  // equal in one row: the smaller column
    };
    for (const Case& c : cases) {
        // The corners stay at 0, so in the first pass the error of a raised cell is its own
        // height. Equal errors go to the smallest column + row * 8, and both scans must keep to
        // that, or their later choices would drift apart.
        std::vector<float> heights(8 * 7, 0.0f);
        for (std::size_t k = 0; k < c.raised.size(); ++k)
            heights[std::size_t(c.raised[k].first + c.raised[k].second * 8)] = (k == 0 && c.larger) ? 1.5f : 1.0f;
        auto relief = MakeRelief(8, 7, heights);
        for (ReliefScan scan : {ReliefScan::MaximumTree, ReliefScan::Plain}) {
            ReliefTriangulation result = Triangulate(*relief, 0.2, scan);
            ASSERT_FALSE(result.chosen.empty());
            EXPECT_EQ(result.chosen.front(), c.first);
        }
    }
}

TEST(ReliefTriangulation, PassLimitIsAQuarterOfTheCells)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(0.0f, 5.0f);
    std::vector<float> heights(16);
    for (float& z : heights)
        z = noise(rng);
    auto relief = MakeRelief(4, 4, heights);
    ReliefTriangulation result = Triangulate(*relief, 1e-6);
    // A quarter of 16 cells is 4; the bounds leave room for one more. Random heights cannot meet a
    // tolerance of 1e-6 with so few points.
    EXPECT_LE(result.chosen.size(), 5u);
    EXPECT_LE(result.passes, 5);
    EXPECT_GT(result.largestError, 1e-6) << "the limit ended it, not the tolerance";
}

TEST(ReliefTriangulation, StopKeepsTheLastScansLargestError)
{
    auto relief = MakeRelief(20, 16, Bumps(20, 16, 3, 0.2));
    ReliefTriangulation before = Triangulate(*relief, 0.05, ReliefScan::MaximumTree, 0);
    EXPECT_TRUE(before.stopped);
    // -1 means that no scan was made, which sets it apart from the 0 of a finished run.
    EXPECT_EQ(before.largestError, -1.0);
    EXPECT_EQ(before.passes, 0);

    // Stopped at the fourth query, after three scans: its largest error is what
    // the third pass found, which an unstopped run passes through too.
    ReliefTriangulation stopped = Triangulate(*relief, 0.05, ReliefScan::MaximumTree, 3);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.passes, 3);
    ReliefTriangulation reference = Triangulate(*relief, 0.05, ReliefScan::Plain, 3);
    EXPECT_EQ(stopped.largestError, reference.largestError);
    EXPECT_GT(stopped.largestError, 0.05);

    ReliefTriangulation full = Triangulate(*MakeRelief(20, 16, Bumps(20, 16, 3, 0.0)), 0.2);
    EXPECT_FALSE(full.stopped);
    EXPECT_EQ(full.largestError, 0.0);
}

TEST(ReliefTriangulation, MaximumTreeRepeatsThePlainScan)
{
    struct Case {
        int w, h;
        double noise, tolerance;
        unsigned seed;
    };
    for (const Case& c : {Case{12, 9, 0.0, 0.05, 1}, Case{25, 18, 0.3, 0.1, 2}, Case{31, 7, 0.05, 0.01, 3},
                          Case{9, 24, 1.0, 0.2, 4}}) {
        auto relief = MakeRelief(c.w, c.h, Bumps(c.w, c.h, c.seed, c.noise), 0.7);
        ReliefTriangulation fast = Triangulate(*relief, c.tolerance, ReliefScan::MaximumTree);
        ReliefTriangulation plain = Triangulate(*relief, c.tolerance, ReliefScan::Plain);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_GT(plain.chosen.size(), 3u);
        // The order is compared too, since one different choice changes the mesh that later errors
        // are measured against.
        EXPECT_EQ(fast.chosen, plain.chosen);
        EXPECT_EQ(fast.largestError, plain.largestError);
        EXPECT_EQ(fast.passes, plain.passes);
    }
}

// Every grid point, the border included, lies within the tolerance of the
// finished mesh, and no triangle leaves the relief's rectangle.
TEST(ReliefTriangulation, FinishedMeshHoldsTheToleranceUpToTheBorder)
{
    const int w = 40, h = 30;
    const double pitch = 0.5, tolerance = 0.1;
    auto relief = MakeRelief(w, h, Bumps(w, h, 5, 0.05), pitch);
    ReliefTriangulation result = Triangulate(*relief, tolerance);
    // This makes sure that the tolerance ended the run; after the pass limit the checks below
    // would have no reason to hold.
    ASSERT_EQ(result.largestError, 0.0);
    const auto triangles = Mesh(*result.triangulation);
    const double maxX = pitch * (w - 1), maxY = pitch * (h - 1);
    for (const PointTriangle& t : triangles)
        for (const Point* p : {&t.vertex0, &t.vertex1, &t.vertex2}) {
            EXPECT_GE(p->x, -1e-4);
            EXPECT_LE(p->x, maxX + 1e-4);
            EXPECT_GE(p->y, -1e-4);
            EXPECT_LE(p->y, maxY + 1e-4);
        }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const Point g = relief->GetPoint(i, j);
            bool found = false;
            for (const PointTriangle& t : triangles) {
                double wt[3];
                // Inserted points are shifted slightly, so a grid point on the border or on an
                // edge can fall just outside each triangle. The slack keeps it from being missed.
                if (!Weights(t, g.x, g.y, 1e-4, wt))
                    continue;
                const double z = wt[0] * t.vertex0.z + wt[1] * t.vertex1.z + wt[2] * t.vertex2.z;
                EXPECT_LE(std::fabs(z - g.z), tolerance + 1e-4) << i << "," << j;
                found = true;
                break;
            }
            EXPECT_TRUE(found) << i << "," << j;
        }
}

TEST(ReliefRasterize, PixelCentres)
{
    // A value already on a centre counts as at or above, never as below, and the two results are
    // always one apart. A span that ends below an edge and its neighbour that starts at or above
    // it therefore meet without sharing or skipping a cell. The negative inputs would expose
    // rounding towards zero.
    const float cases[][3] = {{3.5f, 3.5f, 2.5f}, {3.6f, 4.5f, 3.5f}, {3.4f, 3.5f, 2.5f},
                              {-0.5f, -0.5f, -1.5f}, {-0.7f, -0.5f, -1.5f}, {0.0f, 0.5f, -0.5f}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelCentreAtOrAbove(c[0]), c[1]) << c[0];
        EXPECT_EQ(PixelCentreBelow(c[0]), c[2]) << c[0];
    }
}

// The triangles of whole random triangulations write every cell centre once,
// each from a triangle that holds it, with the plane's height there.
TEST(ReliefRasterize, WholeTriangulationWritesEveryCellOnce)
{
    const int W = 23, H = 17;
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        DelaunaySubdivision sub(Point(-200, -200, 0), Point(250, -200, 0), Point(10, 250, 0));
        // Sites may lie up to three cells outside the buffer, so triangles also cross its border
        // and have to be clipped.
        std::uniform_int_distribution<int> col(-3, W + 2), row(-3, H + 2);
        std::set<std::pair<int, int>> used;
        for (int k = 0; k < 30; ++k) {
            const int i = col(rng), j = row(rng);
            if (used.insert({i, j}).second)
                sub.InsertSite(Point(i + 0.4, j + 0.4, 0.25 * i - 0.5 * j + 3));
        }
        std::vector<PointTriangle> all;
        sub.GetTriangles(all, false);
        // Sites stay below 26 in both directions, while each outer corner has a coordinate of 200
        // or more, so 150 separates them.
        const auto isCorner = [](const Point& p) { return std::fabs(p.x) > 150 || std::fabs(p.y) > 150; };
        ReliefZBuffer buffer(W, H, image_pixel{});
        std::vector<int> count(std::size_t(W) * H, 0);
        std::vector<ReliefCellSpan> spans;
        for (const PointTriangle& t : all) {
            if (isCorner(t.vertex0) && isCorner(t.vertex1) && isCorner(t.vertex2))
                continue;  // the outer face
            // As the triangulation's caller does: vertices snapped to cell centres,
            // undoing the small shift the insertion gave them.
            const auto snap = [](const Point& p) {
                // A site at 3.4 goes to floor(3.9) + 0.5 = 3.5. With vertices exactly on cell
                // centres the edges pass through centres often, the hardest case for counting each
                // cell once.
                return Point(std::floor(p.x + 0.5) + 0.5, std::floor(p.y + 0.5) + 0.5, p.z);
            };
            spans.clear();
            RasterizeTriangle(snap(t.vertex0), snap(t.vertex1), snap(t.vertex2), buffer, &image_pixel::z, &spans);
            for (const ReliefCellSpan& s : spans)
                for (int i = s.first; i <= s.last; ++i) {
                    ++count[std::size_t(i + s.row * W)];
                    double wt[3];
                    const PointTriangle snapped{snap(t.vertex0), snap(t.vertex1), snap(t.vertex2)};
                    EXPECT_TRUE(Weights(snapped, i + 0.5, s.row + 0.5, 1e-9, wt)) << i << "," << s.row;
                }
        }
        // A count of 0 would be a gap and 2 an overlap along a shared edge. The outer triangle
        // covers the whole buffer, so no cell may be left out.
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                ASSERT_EQ(count[std::size_t(i + j * W)], 1) << "round " << round << " cell " << i << "," << j;
    }
}

TEST(ReliefRasterize, HalfOpenTriangleAndPlaneValues)
{
    // The background of -1 lies outside the heights 1 to 9 of the triangle, so an untouched cell
    // can be told from a drawn one.
    ReliefZBuffer buffer(8, 8, image_pixel{-1.0f, false});
    std::vector<ReliefCellSpan> spans;
    // Vertices on cell centres: top (1.5, 1.5), bottom row y 5.5, right edge x 5.5.
    RasterizeTriangle(Point(1.5, 1.5, 1), Point(5.5, 1.5, 5), Point(1.5, 5.5, 9), buffer, &image_pixel::z, &spans);
    std::set<std::pair<int, int>> cells;
    for (const ReliefCellSpan& s : spans)
        for (int i = s.first; i <= s.last; ++i)
            cells.insert({i, s.row});
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // The left and top edges belong to the triangle, the hypotenuse and the bottom do not,
            // which leaves 4 + 3 + 2 + 1 = 10 cells. The plane rises by 1 per column and 2 per
            // row: cell (2, 3) has its centre at (2.5, 3.5) and gets 1 + 1 + 4 = 6.
            const double x = i + 0.5, y = j + 0.5;
            // Inside strictly left of the hypotenuse x + y = 7, rows from 1.5 up to below 5.5.
            const bool expected = x >= 1.5 && y >= 1.5 && y < 5.5 && x + y < 7;
            EXPECT_EQ(cells.count({i, j}) == 1, expected) << i << "," << j;
            if (expected)
                EXPECT_NEAR(buffer.GetData(i, j).z, 1 + (x - 1.5) + 2 * (y - 1.5), 1e-5);
            else
                EXPECT_EQ(buffer.GetData(i, j).z, -1.0f);
        }
    // Off the buffer on every side: clipped, nothing thrown.
    EXPECT_NO_THROW(RasterizeTriangle(Point(-40.5, -30.5, 0), Point(60.5, -30.5, 0), Point(5.5, 70.5, 0), buffer,
                                      &image_pixel::z));
}

} // namespace

// A large relief is asked to stop while its error tree is made and while one
// pass draws a large part of the grid, not only between passes: a stop there
// ends the refinement with what it had, the corners' rectangle. A small
// relief is asked before each pass alone.
TEST(ReliefTriangulation, ALargeReliefHearsAStopWithinItsFirstPass)
{
    const struct {
        int w, h;
        const char* where;  // what its second ask stops
    } cases[] = {
        {1100, 1000, "making the tree"},
        {600, 600, "drawing the first pass"},
        {40, 30, "nothing: asked before each pass alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto relief = MakeRelief(c.w, c.h, Bumps(c.w, c.h, 9, 0.2), 0.1);
        // The first run counts the asks made before the first scan reports its error, then stops
        // at the next ask. More than one means that the relief was also asked within the tree
        // making or the drawing.
        int asks = 0, asksBeforeFirstScan = -1;
        TriangulateRelief(
            *relief, 0.01, [&] { return ++asks, asksBeforeFirstScan >= 0; }, nullptr, ReliefScan::MaximumTree,
            [&](double) {
                if (asksBeforeFirstScan < 0)
                    asksBeforeFirstScan = asks;
            });
        const bool large = c.w * c.h > 300000;
        if (!large) {
            EXPECT_EQ(asksBeforeFirstScan, 1);
            continue;
        }
        EXPECT_GT(asksBeforeFirstScan, 1);
        asks = 0;
        ReliefTriangulation stopped = TriangulateRelief(
            *relief, 0.01, [&] { return ++asks == 2; }, nullptr);
        EXPECT_TRUE(stopped.stopped);
        // The callback says stop at the second ask alone and would answer false to a third, so the
        // first yes has to be final.
        EXPECT_EQ(asks, 2) << "asked on after it said stop";
        EXPECT_EQ(stopped.passes, 0);
        EXPECT_EQ(stopped.largestError, -1.0);
        EXPECT_EQ(Mesh(*stopped.triangulation).size(), 2u);
    }
}

TEST(ReliefTriangulation, RefinedShareHalvingsOfTheErrorCountAlike)
{
    const struct {
        // The share is measured in halvings: from 8 down to a tolerance of 1 there are three, so
        // an error of 4 is 1/3 of the way and 2 is 2/3. A start already within the tolerance, or
        // an error of 0, gives 1. An error above the first one gives 0, and so does a tolerance of
        // 0, which no number of halvings reaches.
        double first, largest, tolerance, share;
    } cases[] = {
        {8, 8, 1, 0},        {8, 4, 1, 1.0 / 3}, {8, 2, 1, 2.0 / 3}, {8, 1, 1, 1},
        {8, 0, 1, 1},        {0.5, 0.5, 1, 1},   {8, 16, 1, 0},      {8, 4, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RefinedShare(c.first, c.largest, c.tolerance), c.share, 1e-12)
            << c.first << " " << c.largest << " " << c.tolerance;
}
