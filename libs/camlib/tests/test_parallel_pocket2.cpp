// Zig-zag clearing of one region with passes at any angle.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../../bv/tests/log_capture.h"
#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/ParallelPocket2.h"
#include "zigzag_checks.h"

using zigzag_checks::FromXY;
using zigzag_checks::Rect;

namespace {

using XYList = std::vector<std::pair<double, double>>;

// Compares x and y only, not z. The size assertion leaves just this helper, before any index can
// run past the shorter list; the calling test carries on.
void ExpectPath(const CPolyline& path, const XYList& expected, const std::string& what)
{
    ASSERT_EQ(path.Size(), int(expected.size())) << what;
    for (int i = 0; i < path.Size(); ++i) {
        EXPECT_NEAR(path.At(i).x, expected[i].first, 1e-9) << what << " point " << i;
        EXPECT_NEAR(path.At(i).y, expected[i].second, 1e-9) << what << " point " << i;
    }
}

}  // namespace

TEST(ParallelPocket2, RectangleAtAngleZeroIsOneZigZagAlongItsEdges)
{
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 100, 60));
    // Grown box 62 high: remainder 2, so passes at y = 0, 6, ..., 66; those at 0 and
    // 60 run along the edges and cross at the corners.
    ASSERT_EQ(cam::ParallelPocket2(data, 6.0, 0.0, false, nullptr), 1u);
    XYList expected;
    // The twelfth pass, at y = 66, lies above the rectangle and adds no points, so k stops at 10.
    for (int k = 0; k <= 10; ++k) {
        const double y = 6.0 * k;
        // Even passes run toward +X and odd ones back, which makes each link a step of 6 along a
        // side: (100, 0) to (100, 6), then (0, 6) to (0, 12).
        const bool toRight = k % 2 == 0;
        expected.emplace_back(toRight ? 0 : 100, y);
        expected.emplace_back(toRight ? 100 : 0, y);
    }
    ExpectPath(data.Path(0), expected, "angle 0");
}

TEST(ParallelPocket2, PassesAtNinetyDegreesRunParallelToY)
{
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 100, 60));
    cam::ParallelPocket2(data, 6.0, 90.0, false, nullptr);
    // Passes at x = -1, 5, ..., 101: those at 5 .. 95 cut the rectangle bottom to top.
    std::vector<double> xs;
    // Neighbouring points with equal x are the cuts; the links between them run along the bottom
    // or top edge and change x.
    for (const CPolyline& p : data.paths)
        for (int i = 0; i + 1 < p.Size(); ++i)
            if (std::fabs(p.At(i).x - p.At(i + 1).x) < 1e-9) {
                EXPECT_NEAR(std::fabs(p.At(i).y - p.At(i + 1).y), 60, 1e-9);
                xs.push_back(p.At(i).x);
            }
    ASSERT_EQ(xs.size(), 16u);
    // Sorted so that the check does not depend on which side the passes start from.
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k < xs.size(); ++k)
        EXPECT_NEAR(xs[k], 5 + 6.0 * k, 1e-9);
}

// The grown box is 5 high, less than one step of 6, so the whole 5 is remainder. Half of it above
// the bottom at -1 puts the pass at -1 + 2.5 = 1.5.
TEST(ParallelPocket2, RegionLowerThanTheStepOverGetsAPassThroughItsMiddle)
{
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 10, 3));
    ASSERT_EQ(cam::ParallelPocket2(data, 6.0, 0.0, false, nullptr), 1u);
    ExpectPath(data.Path(0), {{0, 1.5}, {10, 1.5}}, "low rectangle");
}

TEST(ParallelPocket2, OutlinesOfFewerThanThreePointsAreNotStored)
{
    const std::vector<CPolyline> outlines = {
        CPolyline(),
        FromXY({{0, 0}, {5, 0}}),
        FromXY({{0, 0}, {5, 0}, {10, 0}}),  // simplifies to 2 points
    };
    for (const CPolyline& outline : outlines) {
        cam::ParallelPocketData data;
        data.AddOuter(outline);
        data.AddIsland(outline);
        data.Add(outline, false);
        EXPECT_TRUE(data.contours.empty()) << outline.Size();
    }
    cam::ParallelPocketData data;
    // The flag, not the direction of the input, decides the stored orientation: true gives a
    // clockwise island, false a counter-clockwise outer outline.
    data.Add(Rect(0, 0, 10, 10), true);
    data.Add(Rect(0, 0, 10, 10), false);
    ASSERT_EQ(data.contours.size(), 2u);
    EXPECT_EQ(data.contours[0].Orientation(), -1);
    EXPECT_EQ(data.contours[1].Orientation(), 1);
}

TEST(ParallelPocket2, AddContoursAppendsEveryInputOutlineUnrotatedAndClosed)
{
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 50, 40, false, 2.0));
    data.AddIsland(Rect(20, 15, 30, 25, true, 1.0));
    const auto count = cam::ParallelPocket2(data, 3.0, 30.0, true, nullptr);
    // At least one zig-zag path plus the two outlines, which come last and in input order.
    ASSERT_GE(count, 3u);
    const CPolyline& outer = data.Path(int(count) - 2);
    const CPolyline& island = data.Path(int(count) - 1);
    // Four corners and the first one repeated to close the outline.
    ASSERT_EQ(outer.Size(), 5);
    // Exact identity, z included: turning the outline into the pass direction and back could leave
    // rounding errors.
    EXPECT_TRUE(outer.First().IsIdentical(Point(0, 0, 2)));
    EXPECT_TRUE(outer.Last().IsIdentical(Point(0, 0, 2)));
    ASSERT_EQ(island.Size(), 5);
    // Compared with the stored contour, since adding an island may reverse the order of its
    // points.
    EXPECT_TRUE(island.At(1).IsIdentical(data.contours[1].At(1)));
    EXPECT_EQ(island.Orientation(), -1);
}

TEST(ParallelPocket2, ReportsProgressAndLogsItsRunTime)
{
    LogCapture log;
    auto progress = bv::progress::Create();
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 100, 60));
    // Eleven of the twelve passes meet the outline twice and the one at y = 66 not at all, hence
    // 22 crossings beside 24 pass points.
    cam::ParallelPocket2(data, 6.0, 0.0, false, progress);
    // 5 outline points, 12 passes of 2 points and 22 pass crossings.
    EXPECT_EQ(progress->GetSteps(), 5 + 24 + 22);
    // Reaching exactly 1 means that the steps announced and the steps taken agree.
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("cam::ParallelPocket2 completed in "), std::string::npos) << text;
    EXPECT_NE(text.find(" seconds"), std::string::npos) << text;
}

TEST(ParallelPocket2, WithoutAnOuterOutlineNothingIsLoggedAndTheProgressIsUntouched)
{
    CPolyline clockwise = Rect(0, 0, 10, 10);
    clockwise.Reverse();
    for (bool addContours : {false, true}) {
        LogCapture log;
        auto progress = bv::progress::Create();
        // Seven steps with one done is a state that a run would overwrite, so any touch on the
        // progress shows below.
        progress->SetSteps(7);
        progress->Step();
        cam::ParallelPocketData data;
        // A lone island gives no region to clear, and even with addContours its outline is not
        // appended.
        data.AddIsland(clockwise);
        EXPECT_EQ(cam::ParallelPocket2(data, 2.0, 15.0, addContours, progress), 0u);
        EXPECT_TRUE(data.paths.empty());
        EXPECT_EQ(progress->GetSteps(), 7);
        EXPECT_EQ(progress->GetDone(), 1);
        EXPECT_EQ(log.Text(), "");
    }
}

TEST(ParallelPocket2, RefusesAStepOverThatNeverEndsThePasses)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Zero and negative steps never climb past the box, and NaN fails every ordered comparison, so
    // a plain "less than or equal to zero" test would let it through. The step 1e-9 is finite and
    // positive but would need about 62 billion passes for a box 62 high.
    for (double stepover : {0.0, -6.0, std::nan(""), inf, 1e-9}) {
        cam::ParallelPocketData data;
        data.AddOuter(Rect(0, 0, 100, 60));
        EXPECT_THROW(cam::ParallelPocket2(data, stepover, 0.0, false, nullptr), bv::Exception) << stepover;
    }
    cam::ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 100, 60));
    // The step-over is valid here, so the refusal comes from the angle alone.
    EXPECT_THROW(cam::ParallelPocket2(data, 1.0, std::nan(""), false, nullptr), bv::Exception);
}

TEST(ParallelPocket2, RandomRegionsAtRandomAnglesAreClearedAndStayInside)
{
    // The fixed seed repeats the same trials on each run. Outlines and angles draw from this one
    // generator, so changing the order or number of draws changes all later trials.
    std::mt19937 rng(2109);
    std::uniform_real_distribution<double> angles(-180.0, 180.0);
    for (int trial = 0; trial < 40; ++trial) {
        const int islands = trial % 4;
        const auto outlines = zigzag_checks::RandomRegion(rng, islands);
        const double angle = angles(rng);
        // From 1.0 in the first trial to 6.85 in the last.
        const double step = 1.0 + trial * 0.15;
        cam::ParallelPocketData data;
        data.AddOuter(outlines[0]);
        for (int i = 1; i <= islands; ++i)
            data.AddIsland(outlines[i]);
        cam::ParallelPocket2(data, step, angle, false, nullptr);
        // Without paths the checks below would have nothing to examine.
        ASSERT_GT(data.PathCount(), 0);
        // Turned by the pass angle, the passes lie along X, so the checks can treat them as
        // horizontal lines at known y.
        const auto frame = zigzag_checks::Rotated(data.contours, angle);
        const auto paths = zigzag_checks::Rotated(data.paths, angle);
        BoundingBox box;
        for (const CPolyline& p : frame)
            box.Extend(p.GetBoundingBox());
        const double height = box.GetSize().y + 2;
        // Repeats the layout rule: the box grows by 1 on each side and half the remainder goes
        // below the first pass. For the 60 high rectangle at step 6, the height is 62, the
        // remainder 2 and the first pass at -1 + 1 = 0.
        const double first = box.GetMin().y - 1 + (height - step * std::floor(height / step)) / 2;
        // The pass count follows the same example: int(62 / 6) + 2 = 12, the passes at 0 to 66.
        zigzag_checks::ExpectSoundZigZag(frame, paths, first, step, int(height / step) + 2,
                                         "trial " + std::to_string(trial) + " angle " + std::to_string(angle));
    }
}
