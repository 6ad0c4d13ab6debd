/*
 * Checks how outlines are turned into back-and-forth passes 6 apart, for plain, nested, separate
 * and overlapping shapes, empty input and cancelled runs. Most outlines go through one helper that
 * computes the area and hands back its paths, which are then judged by geometry: their points, or
 * the length they cover on a row. Where grouping matters, the same outlines also go through
 * BuildPocketRegions, so that its regions can be compared with the paths. The cancel test holds
 * the area object itself, because it has to reach its progress and run it twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../../bv/tests/cancel_once_started.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "camlib/ParallelPocketArea.h"
#include "pocket_test_support.h"
#include "region_shapes.h"

namespace {

// The four corners, not closed, as the facing operation passes its stock top.
CPolyline OpenRect(double x0, double y0, double x1, double y1)
{
    CPolyline p;
    p.AddPoint(x0, y0, 0).AddPoint(x1, y0, 0).AddPoint(x1, y1, 0).AddPoint(x0, y1, 0);
    return p;
}

// The run must report done whether or not Compute succeeds. Success goes out through the optional
// pointer, so a caller that passes none leaves it unchecked.
std::vector<CPolyline> Clear(const std::vector<CPolyline>& outlines, bool* finished = nullptr)
{
    cam::parallel_pocket_area area(outlines);
    const bool ok = area.Compute();
    if (finished)
        *finished = ok;
    EXPECT_TRUE(area.done);
    return area.paths;
}

// Total length of the pass segments lying on the line y, by pass height.
std::map<double, double> PassLengths(const std::vector<CPolyline>& paths, const std::vector<double>& rows)
{
    // Both ends must lie on the same row, so steps between rows add nothing, and the absolute
    // difference counts either direction of travel. A stretch cut twice is added twice; a row
    // without passes gets no entry.
    std::map<double, double> lengths;
    for (const CPolyline& p : paths)
        for (int i = 0; i + 1 < p.Size(); ++i)
            for (double y : rows)
                if (std::fabs(p.At(i).y - y) < 1e-9 && std::fabs(p.At(i + 1).y - y) < 1e-9)
                    lengths[y] += std::fabs(p.At(i + 1).x - p.At(i).x);
    return lengths;
}

}  // namespace

TEST(ParallelPocketArea, ARectangleGivesOneZigZagAcrossIt)
{
    bool finished = false;
    const std::vector<CPolyline> paths = Clear({OpenRect(0, 0, 100, 60)}, &finished);
    EXPECT_TRUE(finished);
    ASSERT_EQ(paths.size(), 1u);
    // Rows at y = 0, 6, ..., 60 make 11 passes of two points each.
    ASSERT_EQ(paths[0].Size(), 22);
    for (int row = 0; row <= 10; ++row) {
        const double y = 6.0 * row;
        // Even rows run towards x = 100 and odd rows back, so row 0 ends at (100, 0) and row 1
        // starts at (100, 6).
        const double first = row % 2 == 0 ? 0 : 100;
        EXPECT_NEAR(paths[0].At(2 * row).x, first, 1e-9);
        EXPECT_NEAR(paths[0].At(2 * row).y, y, 1e-9);
        EXPECT_NEAR(paths[0].At(2 * row + 1).x, 100 - first, 1e-9);
        EXPECT_NEAR(paths[0].At(2 * row + 1).y, y, 1e-9);
        EXPECT_EQ(paths[0].At(2 * row).z, 0.0);
    }
}

TEST(ParallelPocketArea, PathsStayOutOfAnIsland)
{
    const std::vector<CPolyline> outlines = {OpenRect(0, 0, 100, 60), RectOutline(40, 20, 60, 40)};
    const std::vector<cam::pocket_region> regions = BuildPocketRegions(outlines, 0, 0.025, bv::progress::Create());
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].islands.size(), 1u);

    const std::vector<CPolyline> paths = Clear(outlines);
    EXPECT_GT(paths.size(), 1u);
    for (const CPolyline& p : paths)
        for (int i = 0; i + 1 < p.Size(); ++i)
            for (double t = 0; t <= 1.0; t += 0.01) {
                // Points along the segment are tested, since a move could cross the island with
                // both ends outside it. The 1e-6 margin lets a path run along the island's edge.
                const Point q = p.At(i) + (p.At(i + 1) - p.At(i)) * t;
                EXPECT_FALSE(q.x > 40 + 1e-6 && q.x < 60 - 1e-6 && q.y > 20 + 1e-6 && q.y < 40 - 1e-6)
                    << q.x << ", " << q.y;
            }
}

TEST(ParallelPocketArea, SeparateRectanglesAreClearedOneRegionAfterTheOther)
{
    const std::vector<CPolyline> outlines = {RectOutline(0, 0, 30, 30), RectOutline(100, 0, 130, 30)};
    const std::vector<cam::pocket_region> regions = BuildPocketRegions(outlines, 0, 0.025, bv::progress::Create());
    ASSERT_EQ(regions.size(), 2u);
    const std::vector<CPolyline> paths = Clear(outlines);
    ASSERT_GE(paths.size(), 2u);
    // Each path lies in one rectangle, and the rectangles follow the region order.
    const bool firstIsLeft = regions[0].outer.GetBoundingBox().GetMax().x <= 30;
    // Only changes of rectangle are recorded: paths in regions 0, 0, 1 give {0, 1}, while a return
    // to the first region would give {0, 1, 0}.
    std::vector<std::size_t> order;
    for (const CPolyline& p : paths) {
        const bool left = p.At(0).x <= 30;
        for (const Point& q : p)
            EXPECT_EQ(q.x <= 30, left);
        const std::size_t r = left == firstIsLeft ? 0 : 1;
        if (order.empty() || order.back() != r)
            order.push_back(r);
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
}

TEST(ParallelPocketArea, OverlappingRectanglesAreMergedAndClearedOnce)
{
    // The union is 60 wide below y = 10, 100 wide up to y = 30 and 60 wide above;
    // its grown box is 52 high, so the passes lie at y = 1, 7, ..., 49.
    const std::vector<CPolyline> paths = Clear({RectOutline(0, 0, 60, 30), RectOutline(40, 10, 100, 50)});
    std::vector<double> rows;
    for (double y = 1; y < 50; y += 6)
        rows.push_back(y);
    const std::map<double, double> lengths = PassLengths(paths, rows);
    for (double y : rows) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(lengths.count(y));
        // Rows 13, 19 and 25 cross both rectangles. Cleared separately they would add up to 60 +
        // 60 = 120 there, with the strip from x = 40 to 60 cut twice.
        EXPECT_NEAR(lengths.at(y), y > 10 && y < 30 ? 100 : 60, 1e-6);
    }
}

TEST(ParallelPocketArea, EmptyListsAndCancels)
{
    bool finished = false;
    EXPECT_TRUE(Clear({}, &finished).empty());
    EXPECT_TRUE(finished);

    std::mt19937 rng(5);
    cam::parallel_pocket_area area(RandomStars(rng, 3000, 800, 10));
    // A leftover path, which even a cancelled Compute must clear.
    area.paths.push_back(RectOutline(0, 0, 1, 1));
    area.progress->Cancel();
    EXPECT_FALSE(area.Compute());
    EXPECT_TRUE(area.paths.empty());
    EXPECT_TRUE(area.done);

    // The old progress stays cancelled, so a fresh one is needed for a run that is cancelled only
    // after it has begun.
    area.progress = bv::progress::Create();
    EXPECT_FALSE(RunCancelledOnceStarted(area.progress, [&] { return area.Compute(); }));
    EXPECT_TRUE(area.paths.empty());
}
