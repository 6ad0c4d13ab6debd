// The cutout's depth passes along one contour, read from the path the linker
// receives: straight and ramped, closed and open, and the degenerate cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "camlib/CutoutPasses.h"
#include "camlib/Moves.h"
#include "camlib/PathLinker.h"
#include "camlib/bvOp2D.h"
#include "linker_test_support.h"

namespace {

// The rates must differ from one another, since FedAt tells ramps from level passes by the rate
// alone. The text "SetFeedrate 900" expected further down also depends on kFeed.
constexpr double kFeed = 900.0, kPlunge = 150.0, kRamp = 400.0;

// A square from (0, 0) to (side, side) with points `step` apart along its
// edges, at height z, closed unless `open`.
CPolyline Square(double side, double step, double z, bool open = false)
{
    CPolyline p;
    // Rounded, so a quotient that falls just short of a whole number doesn't cost a point. The
    // step must not exceed the side: at n = 0 no points would be added and First() would have
    // nothing to return.
    const int n = static_cast<int>(std::lround(side / step));
    const Point corners[4] = {{0, 0, z}, {side, 0, z}, {side, side, z}, {0, side, z}};
    // Each edge adds its first corner but not its last, which the next edge adds, so no corner is
    // doubled. Square(10, 5) gives 4 * 2 = 8 points, and closing it makes 9.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            p.Add(corners[c] + (corners[(c + 1) % 4] - corners[c]) * (double(i) / n));
    if (!open)
        p.Add(p.First());
    return p;
}

bvOp2D Cutout(double stepdown, bool ramp, double angle = 3.0)
{
    bvOp2D op;
    op.SetStepdown(Dimension::FromMM(stepdown));
    op.SetFeedrate(Dimension::FromMM(kFeed));
    op.SetPlungeRate(Dimension::FromMM(kPlunge));
    op.SetRampRate(Dimension::FromMM(kRamp));
    op.SetRampEntry(ramp);
    op.SetRampAngle(angle);
    return op;
}

const PathLinker::Entry& OnlyEntry(const PathLinker& linker)
{
    // A failed EXPECT_EQ lets the test run on, and ASSERT_EQ can't be used in a function that
    // returns a value. The at() below therefore has to catch an empty list by throwing.
    EXPECT_EQ(linker.GetPending().size(), 1u);
    return linker.GetPending().at(0);
}

template <class M>
int Count(const MoveList& moves)
{
    int n = 0;
    // The cast also succeeds for classes derived from M, so those moves are counted too.
    for (const auto& m : moves)
        n += std::dynamic_pointer_cast<M>(m) != nullptr;
    return n;
}

// The fed points that follow each feed-rate move with the given rate.
std::vector<std::vector<Point>> FedAt(const MoveList& moves, double rate)
{
    std::vector<std::vector<Point>> runs;
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty list.
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        const auto set = std::dynamic_pointer_cast<CSetFeedrate>(moves[i]);
        const auto feed = std::dynamic_pointer_cast<CMultiLinearMove>(moves[i + 1]);
        // Only a feed directly after its rate setting is reported. A feed that relies on a rate
        // set earlier would be missing from the runs, so the run counts in the tests check this
        // pairing too.
        if (set && feed && set->feedrate == rate) {
            runs.emplace_back();
            for (const Pointf& p : feed->points)
                runs.back().emplace_back(p);
        }
    }
    return runs;
}

// Length of the path in plan from `from` to points[upTo] inclusive, ignoring z, so a ramp's slope
// doesn't lengthen it. upTo must be a valid index. From (0, 0) through (1, 0) and (1, 2), upTo = 1
// gives 1 + 2 = 3.
double TravelXY(const Point& from, const std::vector<Point>& points, std::size_t upTo)
{
    double d = 0;
    Point p = from;
    for (std::size_t i = 0; i <= upTo; ++i) {
        d += std::hypot(points[i].x - p.x, points[i].y - p.y);
        p = points[i];
    }
    return d;
}

}  // namespace

TEST(CutoutPasses, WalkerGoesRoundClosedAndBackAndForthOpen)
{
    CPolyline open = cltest::Line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    ContourWalker w(open);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i)
        seen.push_back(w.Next());
    // The walker stands on index 0 at first, so the first Next() gives 1. At either end it turns
    // without giving the end index twice.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2, 3}));

    ContourWalker c(Square(1, 1, 0));  // 5 points, the last repeating the first
    seen.clear();
    for (int i = 0; i < 6; ++i)
        seen.push_back(c.Next());
    // The repeated last point is not skipped: 4 is followed by 0, a step of no length. One cycle
    // thus takes as many calls as the contour has points.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

TEST(CutoutPasses, StraightClosedContourStepsDownAtItsStart)
{
    const CPolyline contour = Square(10, 5, -12.0);
    PathLinker linker;
    Cutout(5.0, false).CutContour(contour, 0.0, -12.0, linker);
    const PathLinker::Entry& entry = OnlyEntry(linker);
    // A closed pass ends where it began, so the next plunge can follow on the spot and one rapid
    // serves all three passes.
    EXPECT_EQ(Count<CXYRapidMove>(entry.moves), 1);
    EXPECT_EQ(Count<CPlungeMove>(entry.moves), 3);
    EXPECT_EQ(Count<CMultiLinearMove>(entry.moves), 3);
    EXPECT_EQ(Count<CRetractMove>(entry.moves), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<CRetractMove>(entry.moves.back()));

    std::vector<double> plunges;
    for (const auto& m : entry.moves)
        if (const auto p = std::dynamic_pointer_cast<CPlungeMove>(m))
            plunges.push_back(p->z);
    // The stepdown is an upper limit: 12 / 5 rounds up to 3 passes, and the depth is shared
    // equally as 4 each, not cut as 5, 5 and 2.
    EXPECT_EQ(plunges, (std::vector<double>{-4.0, -8.0, -12.0}));
    const auto passes = FedAt(entry.moves, kFeed);
    ASSERT_EQ(passes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(passes[i].size(), static_cast<std::size_t>(contour.Size()));
        for (const Point& p : passes[i])
            EXPECT_NEAR(p.z, plunges[i], 1e-6);
    }
    // The chain opens at the top above the start, never at the traced depth.
    EXPECT_EQ(entry.start, Point(0, 0, 0));
    EXPECT_EQ(entry.end, contour.Last());
}

// A pass leaves its level where the contour rises through it, not at the
// contour's lower point before: the cutter climbs onto a tab at its side.
TEST(CutoutPasses, StraightPassesKeepPointsAboveTheLevel)
{
    // The contour rises 10 over 5 in x, 2 per unit, to a peak at x = 5. It therefore crosses level
    // -4 at x = 4 and level -8 at x = 2, and mirrored at x = 6 and x = 8 on the way down.
    CPolyline contour = cltest::Line({{0, 0, -12}, {5, 0, -2}, {10, 0, -12}, {10, 5, -12}, {0, 0, -12}});
    for (bool ramp : {false, true}) {
        SCOPED_TRACE(ramp ? "ramped" : "straight");
        PathLinker linker;
        Cutout(5.0, ramp).CutContour(contour, 0.0, -12.0, linker);
        const auto passes = FedAt(OnlyEntry(linker).moves, kFeed);
        ASSERT_EQ(passes.size(), 3u);
        const struct {
            std::size_t pass;
            std::vector<Point> through;
        } cases[] = {
            {0, {{4, 0, -4}, {5, 0, -2}, {6, 0, -4}}},
            {1, {{2, 0, -8}, {5, 0, -2}, {8, 0, -8}}},
            {2, {{0, 0, -12}, {5, 0, -2}, {10, 0, -12}}},
        };
        for (const auto& c : cases) {
            const std::vector<Point>& pass = passes[c.pass];
            // The crossing is searched for, not indexed, because a ramped lap starts wherever its
            // ramp ended.
            auto at = std::find_if(pass.begin(), pass.end(), [&](const Point& p) {
                return p.Distance(c.through.front()) < 1e-5;
            });
            ASSERT_TRUE(at != pass.end()) << "pass " << c.pass;
            for (const Point& q : c.through) {
                ASSERT_TRUE(at != pass.end()) << "pass " << c.pass;
                EXPECT_LT(at->Distance(q), 1e-5) << "pass " << c.pass << " at " << q.x;
                ++at;
            }
        }
    }
}

TEST(CutoutPasses, StraightOpenContourReentersFromAbove)
{
    const CPolyline contour = cltest::Line({{0, 0, -12}, {10, 0, -12}, {10, 10, -12}});
    PathLinker linker;
    Cutout(5.0, false).CutContour(contour, 0.0, -12.0, linker);
    const PathLinker::Entry& entry = OnlyEntry(linker);
    // An open pass ends at (10, 10), so each of the three passes needs its own rapid back to the
    // start.
    EXPECT_EQ(Count<CXYRapidMove>(entry.moves), 3);
    EXPECT_EQ(Count<CRetractMove>(entry.moves), 4);
    EXPECT_EQ(entry.start, Point(0, 0, 0));

    const auto texts = cltest::MoveTexts(entry.moves);
    // The approach of each later pass: a feed down to above the cut so far.
    std::vector<double> approaches;
    // The first pass enters by a plunge and doesn't match this pattern, which leaves two
    // approaches for three passes.
    for (std::size_t i = 0; i + 2 < texts.size(); ++i)
        if (texts[i].rfind("RapidXY", 0) == 0 && texts[i + 2].rfind("Linear", 0) == 0) {
            double x, y, z;
            ASSERT_EQ(std::sscanf(texts[i + 2].c_str(), "Linear %lf %lf %lf", &x, &y, &z), 3);
            EXPECT_EQ(texts[i + 1], "SetFeedrate 900");
            approaches.push_back(z);
        }
    // With passes 4 deep the clearance is 1.2 * 4 = 4.8. Above the first level that would be -4 +
    // 4.8 = 0.8, over the top, so it is held at 0; above the second it is -3.2.
    ASSERT_EQ(approaches.size(), 2u);
    EXPECT_NEAR(approaches[0], 0.0, 1e-6);          // the top
    EXPECT_NEAR(approaches[1], -8.0 + 4.8, 1e-6);   // 1.2 pass depths above the second level
}

TEST(CutoutPasses, RampDescendsAtTheAngleOverItsRun)
{
    struct Case {
        const char* name;
        double side;
        double angle;     // as set; below 1 ramps at 1
        double rampedAt;  // the angle the run follows
    } cases[] = {
        {"long contour", 40.0, 3.0, 3.0},
        {"contour shorter than the run laps it", 2.0, 3.0, 3.0},
        {"angle below 1", 40.0, 0.5, 1.0},
        {"angle beyond 89", 40.0, 1e9, 89.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPolyline contour = Square(c.side, 0.25, -1.0);
        PathLinker linker;
        RampContour(contour, 0.0, -50.0, 1.0, c.angle, kPlunge, kRamp, kFeed, linker);
        const PathLinker::Entry& entry = OnlyEntry(linker);
        const auto ramps = FedAt(entry.moves, kRamp);
        ASSERT_EQ(ramps.size(), 1u);
        const std::vector<Point>& ramp = ramps[0];
        // The plan distance needed to descend 1.0: about 19.1 at 3 degrees, 57.3 at 1 degree and
        // 0.017 at 89 degrees.
        const double run = 1.0 / std::tan(c.rampedAt * M_PI / 180.0);
        // Every point on the line of descent until the level is reached.
        std::size_t reached = ramp.size();
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            const double travelled = TravelXY(contour.First(), ramp, i);
            EXPECT_NEAR(ramp[i].z, std::max(-travelled / run, -1.0), 1e-5) << i;
            if (reached == ramp.size() && ramp[i].z <= -1.0 + 1e-9)
                reached = i;
        }
        ASSERT_LT(reached, ramp.size());
        // The ramp ends on the first contour point at or beyond the run, so it may overshoot by up
        // to one point spacing. The two distance checks below pin this from both sides.
        EXPECT_EQ(reached, ramp.size() - 1);
        EXPECT_GE(TravelXY(contour.First(), ramp, reached), run - 1e-6);
        // At 89 degrees the first step of 0.25 is already longer than the run, so reached can be
        // 0, and reached - 1 would wrap round.
        if (reached > 0) {
            EXPECT_LT(TravelXY(contour.First(), ramp, reached - 1), run);
        }
        // True only for the side of 2: its perimeter of 8 is shorter than the run of 19.1, so the
        // ramp goes round more than twice.
        if (c.side * 4 < run) {
            EXPECT_GT(ramp.size(), static_cast<std::size_t>(contour.Size()));
        }
        // Then one full lap at the level, ending where the ramp did.
        const auto laps = FedAt(entry.moves, kFeed);
        ASSERT_EQ(laps.size(), 1u);
        EXPECT_EQ(laps[0].size(), static_cast<std::size_t>(contour.Size()));
        EXPECT_EQ(laps[0].back(), ramp.back());
        EXPECT_EQ(entry.start, Point(0, 0, 0));
        EXPECT_EQ(entry.end, laps[0].back());
    }
}

TEST(CutoutPasses, RampedPassesUseTheContoursOwnBottom)
{
    const CPolyline contour = Square(20, 1, -6.0);
    PathLinker linker;
    // The requested bottom of -50 would take 25 passes of 2. The contour lies at -6, which limits
    // them to three.
    Cutout(2.0, true).CutContour(contour, 0.0, -50.0, linker);
    const auto texts = cltest::MoveTexts(OnlyEntry(linker).moves);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("RapidXY 0 0", 0), 0u);
    // The plunge goes only to the top of the material; the ramp feeds down from there.
    EXPECT_EQ(texts[1], "Plunge 0");
    EXPECT_EQ(texts.back(), "Retract");
    const auto laps = FedAt(OnlyEntry(linker).moves, kFeed);
    ASSERT_EQ(laps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        for (const Point& p : laps[i])
            EXPECT_NEAR(p.z, -2.0 * (i + 1), 1e-6);
}

TEST(CutoutPasses, OpenContourRampsBackAndForth)
{
    const CPolyline contour = cltest::Line({{0, 0, -2}, {10, 0, -2}, {20, 0, -2}, {30, 0, -2}});
    PathLinker linker;
    RampContour(contour, 0.0, -2.0, 1.0, 3.0, kPlunge, kRamp, kFeed, linker);
    const auto laps = FedAt(OnlyEntry(linker).moves, kFeed);
    ASSERT_EQ(laps.size(), 2u);
    // The ramp's run of 19.1 first ends at x = 20, in mid-contour. A lap from there must turn at
    // one end to cover the other, so both ends are looked for.
    for (const auto& lap : laps) {
        bool sawStart = false, sawEnd = false;
        for (const Point& p : lap) {
            sawStart = sawStart || p.x == 0.0;
            sawEnd = sawEnd || p.x == 30.0;
        }
        EXPECT_TRUE(sawStart && sawEnd);
    }
}

TEST(CutoutPasses, DegenerateContoursAndDepths)
{
    // A single point: nothing at all.
    for (bool ramp : {false, true}) {
        PathLinker linker;
        Cutout(5.0, ramp).CutContour(cltest::Line({{1, 1, -5}}), 0.0, -5.0, linker);
        EXPECT_TRUE(linker.GetPending().empty()) << ramp;
    }
    const CPolyline flat = Square(10, 5, 0.0);
    {
        PathLinker linker;
        Cutout(5.0, false).CutContour(flat, 0.0, 0.0, linker);
        EXPECT_EQ(cltest::MoveTexts(OnlyEntry(linker).moves), std::vector<std::string>{"Retract"});
    }
    {
        PathLinker linker;
        // The contour lies at the top, so there is nothing to ramp through despite the bottom of
        // -10: the cutter only goes to the start and retracts.
        Cutout(5.0, true).CutContour(flat, 0.0, -10.0, linker);
        const PathLinker::Entry& entry = OnlyEntry(linker);
        EXPECT_EQ(cltest::MoveTexts(entry.moves),
                  (std::vector<std::string>{"RapidXY 0 0 0", "Plunge 0", "Retract"}));
        EXPECT_EQ(entry.end, Point(0, 0, 0));
    }
    {
        // A step larger than the depth: one pass at the bottom.
        PathLinker linker;
        Cutout(50.0, false).CutContour(Square(10, 5, -7.0), 0.0, -7.0, linker);
        EXPECT_EQ(Count<CPlungeMove>(OnlyEntry(linker).moves), 1);
    }
    {
        // A step no machine could take would fill memory with passes.
        PathLinker linker;
        // 12 / 1e-9 would be 1.2e10 passes. The flat contour will do here because the depth comes
        // from the bottom argument, while RampContour goes by the contour's own depth and so is
        // given one at -12.
        EXPECT_THROW(StraightContourPasses(flat, 0.0, -12.0, 1e-9, {kPlunge, kRamp, kFeed}, linker),
                     bv::Exception);
        EXPECT_THROW(RampContour(Square(10, 5, -12.0), 0.0, -12.0, 1e-9, 3.0, kPlunge, kRamp, kFeed, linker),
                     bv::Exception);
    }
}
