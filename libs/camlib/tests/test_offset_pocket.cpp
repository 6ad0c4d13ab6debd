// Offset pocket clearing: which areas of nested outlines are cleared, the order
// of the chains, cancelling and repeated runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "../../bv/tests/cancel_once_started.h"
#include "bv/Exception.h"
#include "camlib/OffsetPocket.h"
#include "region_shapes.h"
#include "ring_checks.h"

namespace {

// The direction can be chosen because the region must depend on nesting alone.
CPolyline2d CentredSquare(double half, bool clockwise = false)
{
    CPolyline2d p = RectOutline2d(-half, -half, half, half);
    if (clockwise)
        p.Reverse();
    return p;
}

// Half the side of the centred square that passes through p, so the wall of CentredSquare(20) lies
// at exactly 20 all the way round, corners included.
double MaxNorm(const Point2d& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

// Every point of every chain lies in the even-odd region of the walls, at least the
// first offset from them, and each chain is one polyline linked closely.
void ExpectClearedInside(const OffsetPocket& pocket, const std::vector<CPolyline2d>& walls)
{
    // A failed ASSERT in here leaves only this helper; the calling test carries on.
    for (const RingChain& chain : pocket.paths) {
        ASSERT_EQ(chain.size(), 1u);
        for (const Point2d& p : chain[0]) {
            EXPECT_TRUE(ring_checks::InsideEvenOdd(walls, p)) << p.x << " " << p.y;
            EXPECT_GE(ring_checks::WallDistance(walls, p), pocket.firstOffset - 1e-3);
        }
        for (double step : ring_checks::RingSteps(chain[0]))
            EXPECT_LT(step, 1.5 * pocket.stepover);
    }
}

// Many small separate squares: enough polygons for a cancel to land among them.
std::vector<CPolyline2d> ManySquares(int n)
{
    // Squares of side 10 at a pitch of 12 leave gaps of 2, so none touch. With n = 30 there are
    // 900 of them.
    std::vector<CPolyline2d> squares;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            squares.push_back(RectOutline2d(i * 12, j * 12, i * 12 + 10, j * 12 + 10));
    return squares;
}

// A chain at negative coordinates, where none of the test pockets that use it lie, so it cannot be
// mistaken for a cleared one.
RingChain Marker()
{
    CPolyline2d p;
    p.AddPoint(-1, -1).AddPoint(-2, -2);
    return RingChain{p};
}

}  // namespace

TEST(OffsetPocket, NoRegionsCompleteWithNothing)
{
    OffsetPocket pocket({});
    EXPECT_TRUE(pocket.Run());
    EXPECT_TRUE(pocket.done);
    EXPECT_TRUE(pocket.paths.empty());
    EXPECT_DOUBLE_EQ(pocket.progress->GetFraction(), 1.0);
}

TEST(OffsetPocket, NestedOutlinesAlternateWhateverTheirDirection)
{
    // Bit 0 reverses the outer square and bit 1 the inner one, so 0 to 3 cover each combination of
    // directions.
    for (int directions = 0; directions < 4; ++directions) {
        SCOPED_TRACE(directions);
        const std::vector<CPolyline2d> walls = {CentredSquare(20, directions & 1), CentredSquare(10, directions & 2)};
        OffsetPocket pocket(walls);
        pocket.firstOffset = 1;
        pocket.stepover = 2;
        ASSERT_TRUE(pocket.Run());
        ASSERT_FALSE(pocket.paths.empty());
        ExpectClearedInside(pocket, walls);
        // The band is cleared out to the first offset on both sides.
        double nearest = 1e9, farthest = 0;
        for (const RingChain& chain : pocket.paths)
            for (const Point2d& p : chain[0]) {
                nearest = std::min(nearest, MaxNorm(p));
                farthest = std::max(farthest, MaxNorm(p));
            }
        // The outer wall at 20 less the first offset of 1.
        EXPECT_NEAR(farthest, 19, 1e-3);
        // The inner wall at 10 plus the offset gives 11, with some room above. The helper's wall
        // distance check already stops anything closer.
        EXPECT_LT(nearest, 11.5);
    }
}

TEST(OffsetPocket, ThreeNestedOutlinesClearTheBandAndTheCoreApart)
{
    // By the even-odd rule the ring from 20 to 30 is inside, the one from 10 to 20 is outside, and
    // the core within 10 is inside again.
    const std::vector<CPolyline2d> walls = {CentredSquare(30), CentredSquare(20, true), CentredSquare(10)};
    OffsetPocket pocket(walls);
    pocket.firstOffset = 1;
    pocket.stepover = 2;
    ASSERT_TRUE(pocket.Run());
    ExpectClearedInside(pocket, walls);
    bool band = false, core = false;
    for (const RingChain& chain : pocket.paths) {
        // With a first offset of 1 the band's points lie beyond 20 and the core's within 10, so 20
        // separates them. The first point decides where the whole chain belongs.
        const bool inBand = MaxNorm(chain[0].First()) > 20;
        for (const Point2d& p : chain[0])
            EXPECT_EQ(MaxNorm(p) > 20, inBand);  // no chain crosses from one to the other
        band = band || inBand;
        core = core || !inBand;
    }
    EXPECT_TRUE(band);
    EXPECT_TRUE(core);
}

TEST(OffsetPocket, ASecondRunAppendsTheSameChains)
{
    OffsetPocket pocket({RectOutline2d(0, 0, 30, 20), RectOutline2d(40, 0, 60, 20)});
    pocket.firstOffset = 1.5;
    pocket.stepover = 2.5;
    ASSERT_TRUE(pocket.Run());
    // A copy, because the next run adds to the same vector.
    const std::vector<RingChain> first = pocket.paths;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(pocket.Run());
    ASSERT_EQ(pocket.paths.size(), 4u);
    // Only the number of points in each chain is compared, not their positions.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(pocket.paths[i + 2][0].points.size(), first[i][0].points.size());
}

TEST(OffsetPocket, CancelledRunsLeaveThePathsAsTheyWere)
{
    // Wherever the cancel lands.
    {
        OffsetPocket pocket(ManySquares(30));
        pocket.firstOffset = 0.5;
        pocket.stepover = 0.5;
        pocket.paths.push_back(Marker());
        EXPECT_FALSE(RunCancelledOnceStarted(pocket.progress, [&] { return pocket.Run(); }));
        // done says that the run has ended, not that it succeeded; the return value tells that.
        EXPECT_TRUE(pocket.done);
        ASSERT_EQ(pocket.paths.size(), 1u);
        EXPECT_EQ(pocket.paths[0][0].points, Marker()[0].points);
    }
    // Once the polygons are being cleared.
    {
        OffsetPocket pocket(ManySquares(30));
        pocket.firstOffset = 0.5;
        pocket.stepover = 0.5;
        pocket.paths.push_back(Marker());
        bv::progress& root = *pocket.progress;
        // Atomic because the hook may be called from more than one thread; the exchange below lets
        // just one of those calls cancel.
        std::atomic<bool> fired{false};
        root.SetHook([&](bv::progress_event event, bv::progress*) {
            // Waits until the fourth child of the root exists and has counted some work, which
            // places the cancel inside the clearing and not in an earlier stage.
            if (event == bv::progress_event::step && !fired && root.GetChildCount() == 4 &&
                root.GetChild(3)->GetDone() > 0 && !fired.exchange(true))
                root.Cancel();
        });
        const bool completed = pocket.Run();
        // The hook refers to locals of this block that are destroyed before the pocket and its
        // progress, so it is taken off first.
        root.SetHook(nullptr);
        // If the hook never fired, the checks below would say nothing about cancelling.
        ASSERT_TRUE(fired) << "the clearing never started";
        EXPECT_FALSE(completed);
        EXPECT_TRUE(pocket.done);
        // Fewer than the 900 squares were counted, so the cancel cut the work short.
        EXPECT_LT(pocket.progress->GetChild(3)->GetDone(), 900);
        ASSERT_EQ(pocket.paths.size(), 1u);
        EXPECT_EQ(pocket.paths[0][0].points, Marker()[0].points);
    }
}

TEST(OffsetPocket, RefusesSpacingsThatNeverEnd)
{
    // NaN makes every ordered comparison false, so a plain "stepover <= 0" test would let it
    // through; it needs its own case.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double stepover : {0.0, -1.0, nan}) {
        OffsetPocket pocket({RectOutline2d(0, 0, 30, 20)});
        pocket.stepover = stepover;
        pocket.paths.push_back(Marker());
        EXPECT_THROW(pocket.Run(), bv::Exception);
        // The marker alone remains, so a refused run adds no chains.
        EXPECT_EQ(pocket.paths.size(), 1u);
    }
}

TEST(OffsetPocket, ChainsArePutInTravelOrder)
{
    // Three pockets in a row, given out of order: cut in the order along the row.
    OffsetPocket pocket({RectOutline2d(0, 0, 10, 10), RectOutline2d(200, 0, 210, 10), RectOutline2d(40, 0, 50, 10)});
    pocket.firstOffset = 1;
    pocket.stepover = 2;
    ASSERT_TRUE(pocket.Run());
    // One chain for each pocket, so the start points below stand for the pockets themselves.
    ASSERT_EQ(pocket.paths.size(), 3u);
    std::vector<double> xs;
    for (const RingChain& chain : pocket.paths)
        xs.push_back(chain[0].First().x);
    // Either direction along the row is accepted, 0, 40, 200 or the reverse. The order given, 0,
    // 200, 40, is neither, so chains left unsorted would fail.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()) || std::is_sorted(xs.rbegin(), xs.rend()))
        << xs[0] << " " << xs[1] << " " << xs[2];
}
