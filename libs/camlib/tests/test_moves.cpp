/*
 * Moves are stored as shared objects in a list and later replayed in order onto an output, each
 * turning into calls on it. The recording output used here keeps those calls as text and the
 * linear points as numbers, so the tests compare plain strings and coordinates. The later tests
 * skip the moves and call ArcToLines on the output itself, which cuts an arc into points that
 * arrive as linear moves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "bv/Polyline.h"
#include "camlib/Moves.h"
#include "recording_output.h"

namespace {

std::vector<std::string> Replay(const MoveList& moves)
{
    RecordingOutput out;
    for (const auto& m : moves)
        m->Output(out);
    return out.calls;
}

}  // namespace

TEST(Moves, EachMoveMakesItsOneCall)
{
    MoveList moves;
    moves.push_back(std::make_shared<CRapidMove>(Pointf(1, 2, 3)));
    moves.push_back(std::make_shared<CXYRapidMove>(Pointf(4, 5, 6)));
    moves.push_back(std::make_shared<CRetractMove>());
    moves.push_back(std::make_shared<CPlungeMove>(-1.5));
    moves.push_back(std::make_shared<CDrillMove>(-2.5));
    moves.push_back(std::make_shared<CSetFeedrate>(1200.0));
    moves.push_back(std::make_shared<CCommentMove>("Roughing Level Depth: -3.500"));
    // The arguments run start, end, centre, while the recorded call lists the centre first: centre
    // 0 0, start 10 0, end 0 10.
    moves.push_back(MakeArcMoveXY(Pointf(10, 0, -1), Pointf(0, 10, -1), Pointf(0, 0, -1), true));
    const std::vector<std::string> expected = {
        "Rapid 1 2 3",      "RapidXY 4 5 6",    "Retract",
        "Plunge -1.5",      "Drill -2.5",       "SetFeedrate 1200",
        "Comment Roughing Level Depth: -3.500", "ArcXY 0 0 -1 10 0 -1 0 10 -1 ccw",
    };
    EXPECT_EQ(Replay(moves), expected);
}

TEST(Moves, DrillFallsBackToPlungeOnAnOutputWithoutDrilling)
{
    // Sends Drill back to the base class, past the recorder's own version. The base answers with a
    // virtual Plunge to the same depth, which the recorder then logs.
    struct PlungeOnly : RecordingOutput {
        void Drill(double z) override { COutput::Drill(z); }
    } out;
    CDrillMove(-4.0).Output(out);
    EXPECT_EQ(out.calls, std::vector<std::string>{"Plunge -4"});
}

TEST(Moves, MultiLinearWritesEveryPointInOrderAndAnEmptyOneNothing)
{
    CPolyline line;
    line.Add(0, 0, 0);
    line.Add(1, 0, -1);
    line.Add(1, 1, -2);
    auto move = MakeMultiLinearMove(line);
    RecordingOutput out;
    move->Output(out);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"Linear 0 0 0", "Linear 1 0 -1", "Linear 1 1 -2"}));

    // An empty polyline still yields a move that can be replayed; it just makes no calls.
    RecordingOutput none;
    MakeMultiLinearMove(CPolyline())->Output(none);
    EXPECT_TRUE(none.calls.empty());

    RecordingOutput single;
    MakeMultiLinearMove(Pointf(2, 3, 4))->Output(single);
    EXPECT_EQ(single.calls, std::vector<std::string>{"Linear 2 3 4"});
}

TEST(Moves, PositionsAreKeptInSinglePrecision)
{
    CPolyline line;
    // Floats near 1000 are about 0.00006 apart, so the extra 0.0000001 is lost and exactly 1000 is
    // stored.
    line.Add(1000.0000001, 0, 0);
    RecordingOutput out;
    MakeMultiLinearMove(line)->Output(out);
    ASSERT_EQ(out.linearPoints.size(), 1u);
    EXPECT_EQ(out.linearPoints[0].x, static_cast<double>(1000.0000001f));
    EXPECT_NE(out.linearPoints[0].x, 1000.0000001);
}

TEST(Moves, CopyingAListSharesTheMoves)
{
    MoveList a;
    a.push_back(std::make_shared<CRetractMove>());
    a.push_back(std::make_shared<CPlungeMove>(-1.0));
    MoveList b = a;
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].get(), b[i].get());
    // One owner in each list: copying the list copies pointers, so a change to a move through one
    // list would show in the other.
    EXPECT_EQ(a[0].use_count(), 2);
}

TEST(Moves, ReleasedListsAreEmptiedAtOnceAndTheirMovesFreed)
{
    // One short and one long list, because the two may be freed in different ways and both must
    // end the same.
    for (const std::size_t count : {std::size_t(10), std::size_t(300000)}) {
        SCOPED_TRACE(count);
        MoveList moves;
        for (std::size_t i = 0; i < count; ++i)
            moves.push_back(std::make_shared<CRapidMove>(Pointf(1, 2, 3)));
        // Weak pointers watch the moves without keeping them alive. They are taken before the
        // release, since the list is empty afterwards.
        const std::weak_ptr<CMove> first = moves.front(), last = moves.back();
        // A move another list shares stays for that list.
        const MoveList kept{moves[1]};
        ReleaseMoves(moves);
        EXPECT_TRUE(moves.empty());
        // A long list goes on another thread; it is given ample time.
        for (int wait = 0; wait < 6000 && !(first.expired() && last.expired()); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above stops early once both are gone and otherwise gives up after 6000 waits of
        // 10 ms, about a minute.
        EXPECT_TRUE(first.expired());
        EXPECT_TRUE(last.expired());
        // The released list has given up its share of this move, leaving one owner.
        EXPECT_EQ(kept.front().use_count(), 1);
    }
}

TEST(ArcToLines, CounterClockwiseQuarterCircleOfRadiusTen)
{
    RecordingOutput out;
    out.ArcToLines(Point(0, 0, -2), Point(10, 0, 5), Point(0, 10, 7), true, 0.001);
    // The count fits a step of acos(1 - 0.001/10), about 0.01414 radians: the quarter turn of
    // 1.5708 takes 111.07 such steps, rounded up to 112, and the start point makes 113.
    ASSERT_EQ(out.linearPoints.size(), 113u);
    EXPECT_NEAR(out.linearPoints.front().x, 10.0, 1e-12);
    EXPECT_NEAR(out.linearPoints.front().y, 0.0, 1e-12);
    EXPECT_NEAR(out.linearPoints.back().x, 0.0, 1e-12);
    EXPECT_NEAR(out.linearPoints.back().y, 10.0, 1e-12);
    for (const Point& p : out.linearPoints) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-12);
        // The height comes from the centre; the 5 of the start and the 7 of the end are ignored.
        EXPECT_EQ(p.z, -2.0);
        EXPECT_GE(p.x, -1e-12);  // stays in the first quadrant
        EXPECT_GE(p.y, -1e-12);
    }
}

TEST(ArcToLines, PointCountsAndDirections)
{
    struct Case {
        const char* name;
        Point start, end;
        bool ccw;
        double tolerance;
        size_t points;
    };
    // With 1 radian steps a half circle of 3.14 takes 4 steps and so 5 points, and a full turn of
    // 6.28 takes 7 steps and 8 points. The clockwise quarter of -1.57 is cut to 1 step, hence 2
    // points.
    const Case cases[] = {
        // tolerance at or above the radius: 1 radian steps
        {"half circle, coarse", Point(5, 0, 0), Point(-5, 0, 0), true, 5.0, 5},
        {"half circle, tolerance 0", Point(5, 0, 0), Point(-5, 0, 0), true, 0.0, 8},
        {"full turn ccw", Point(5, 0, 0), Point(5, 0, 0), true, 10.0, 8},
        // a negative sweep rounds its step count toward zero
        {"clockwise quarter", Point(0, 5, 0), Point(5, 0, 0), false, 10.0, 2},
        // a full turn, as a controller cuts a G2 that ends where it starts
        {"clockwise, same direction", Point(5, 0, 0), Point(5, 0, 0), false, 0.001, 315},
        {"start on the centre", Point(0, 0, 0), Point(5, 0, 0), true, 0.001, 0},
        {"end on the centre", Point(5, 0, 0), Point(0, 0, 0), true, 0.001, 0},
    };
    for (const Case& c : cases) {
        RecordingOutput out;
        out.ArcToLines(Point(0, 0, 0), c.start, c.end, c.ccw, c.tolerance);
        EXPECT_EQ(out.linearPoints.size(), c.points) << c.name;
        // Each case that yields points has radius 5. The two with an end on the centre must yield
        // none, so this loop has nothing to check there.
        for (const Point& p : out.linearPoints) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
            EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-9) << c.name;
        }
    }
}

TEST(ArcToLines, ClockwiseHalfCircleFromMinusXPassesOverPlusY)
{
    RecordingOutput out;
    out.ArcToLines(Point(0, 0, 0), Point(-5, 0, 0), Point(5, 0, 0), false, 0.01);
    // Without points between the ends the loop below would pass while checking nothing.
    ASSERT_GT(out.linearPoints.size(), 2u);
    // The first and last points are left out because they lie on the x axis, where y is about
    // zero.
    for (size_t i = 1; i + 1 < out.linearPoints.size(); ++i)
        EXPECT_GT(out.linearPoints[i].y, 0.0);
}
