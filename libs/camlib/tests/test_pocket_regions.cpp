/*
 * Runs BuildPocketRegions on outlines whose areas can be worked out by hand, then on a large
 * random set that is cancelled. ClearedArea and Covers reduce a region to an area and a point
 * test. Where the number of regions is left open, the tests add up areas and probe points instead
 * of picking regions by index.
 */
#include <gtest/gtest.h>

#include "../../bv/tests/cancel_once_started.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "pocket_test_support.h"
#include "region_shapes.h"

namespace {

constexpr double kTolerance = 0.025;

// Each call gets its own progress object, so a cancel in one test can't reach another. A
// keepSeparate of 0 merges overlapping outlines.
std::vector<cam::pocket_region> Regions(const std::vector<CPolyline>& outlines, int keepSeparate = 0)
{
    return BuildPocketRegions(outlines, keepSeparate, kTolerance, bv::progress::Create());
}

// What a region clears: its outer area less its islands.
double ClearedArea(const cam::pocket_region& r)
{
    // Islands run against the outer outline and have negative areas, so adding them subtracts:
    // 10000 + -3600 leaves 6400 for the outermost nested square.
    double area = SignedArea(r.outer);
    for (const CPolyline2d& island : r.islands)
        area += SignedArea(island);
    return area;
}

bool Covers(const cam::pocket_region& r, double x, double y)
{
    const Point2d p(x, y);
    if (r.outer.WindingNumber(p) == 0)
        return false;
    for (const CPolyline2d& island : r.islands)
        if (island.WindingNumber(p) != 0)
            return false;
    return true;
}

}  // namespace

TEST(PocketRegions, NestingDecidesWhatIsAnIsland)
{
    EXPECT_TRUE(Regions({}).empty());

    const std::vector<CPolyline> nested = {RectOutline(0, 0, 100, 100), RectOutline(20, 20, 80, 80),
                                           RectOutline(40, 40, 60, 60)};
    // Depth alternates: the 100 square is a region, the 60 square its island (60 * 60 = 3600) and
    // the 20 square a region of its own. CPolyline and CPolyline2d input must agree.
    for (const auto& regions :
         {Regions(nested), BuildPocketRegions(std::vector<CPolyline2d>(nested.begin(), nested.end()), 0, kTolerance,
                                              bv::progress::Create())}) {
        ASSERT_EQ(regions.size(), 2u);
        EXPECT_NEAR(SignedArea(regions[0].outer), 10000, 1e-6);
        ASSERT_EQ(regions[0].islands.size(), 1u);
        EXPECT_NEAR(SignedArea(regions[0].islands[0]), -3600, 1e-6);
        EXPECT_NEAR(SignedArea(regions[1].outer), 400, 1e-6);
        EXPECT_TRUE(regions[1].islands.empty());
        for (const cam::pocket_region& r : regions) {
            EXPECT_TRUE(r.outer.First() == r.outer.Last());
            for (const CPolyline2d& island : r.islands)
                EXPECT_TRUE(island.First() == island.Last());
        }
    }
}

TEST(PocketRegions, OverlappingOutlinesAreMergedUnlessKeptSeparate)
{
    const std::vector<CPolyline> overlapping = {RectOutline(0, 0, 10, 10), RectOutline(5, 5, 15, 15)};
    const std::vector<cam::pocket_region> merged = Regions(overlapping);
    ASSERT_EQ(merged.size(), 1u);
    // 100 + 100 less the shared 5 by 5 square.
    EXPECT_NEAR(ClearedArea(merged[0]), 175, 1e-6);

    // Kept apart, the even-odd nesting leaves the shared square to no region.
    const std::vector<cam::pocket_region> separate = Regions(overlapping, 1);
    double total = 0;
    for (const cam::pocket_region& r : separate) {
        total += ClearedArea(r);
        EXPECT_FALSE(Covers(r, 7.5, 7.5));
        EXPECT_FALSE(Covers(r, 7, 8));
    }
    // Each square loses the shared 25, which leaves 75 + 75.
    EXPECT_NEAR(total, 150, 1e-6);
}

TEST(PocketRegions, ASelfCrossingOutlineBecomesTheUnionOfItsPieces)
{
    const std::vector<cam::pocket_region> regions = Regions({FigureEight()});
    double total = 0;
    for (const cam::pocket_region& r : regions)
        total += ClearedArea(r);
    // The lobes measure 200 and 50, and both have to survive here, whereas BuildPocketTree keeps
    // only the larger.
    EXPECT_NEAR(total, 250, 0.01);
    bool left = false, right = false;
    for (const cam::pocket_region& r : regions) {
        left = left || Covers(r, 2, 5);
        right = right || Covers(r, 25, 10);
    }
    EXPECT_TRUE(left && right);
}

TEST(PocketRegions, ACancelGivesNoRegions)
{
    std::mt19937 rng(11);
    const std::vector<CPolyline> outlines = RandomStars(rng, 3000, 500, 10);
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_TRUE(BuildPocketRegions(outlines, 0, kTolerance, progress).empty());

    // A cancelled progress object stays cancelled, so the second run needs a new one. The helper
    // and the lambda must share it for the cancel to reach the build.
    progress = bv::progress::Create();
    EXPECT_TRUE(
        RunCancelledOnceStarted(progress, [&] { return BuildPocketRegions(outlines, 0, kTolerance, progress); })
            .empty());
}
