// Zig-zag clearing with axis-parallel passes, and the crossing and walking
// machinery it shares with the angled form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ParallelPocketCore.h"
#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "camlib/ParallelPocket.h"
#include "zigzag_checks.h"

using zigzag_checks::FromXY;
using zigzag_checks::Rect;

namespace {

std::vector<std::pair<double, double>> XY(const CPolyline& p)
{
    std::vector<std::pair<double, double>> xy;
    for (int i = 0; i < p.Size(); ++i)
        xy.emplace_back(p.At(i).x, p.At(i).y);
    return xy;
}

using XYList = std::vector<std::pair<double, double>>;

}  // namespace

TEST(ParallelPocket, NoOuterOutlineGivesNoPaths)
{
    const std::vector<std::vector<CPolyline>> inputs = {
        {},
        {FromXY({{0, 0}, {0, 10}, {10, 10}, {10, 0}})},  // clockwise
        {CPolyline()},
    };
    for (bool addContours : {false, true})
        for (const auto& contours : inputs) {
            ParallelPocketData data;
            data.contours = contours;
            data.paths.push_back(Rect(0, 0, 1, 1));  // a run empties what was there
            EXPECT_EQ(ParallelPocket(data, 2.0, true, nullptr, addContours), 0u);
            EXPECT_EQ(data.PathCount(), 0);
        }
}

TEST(ParallelPocket, AddKeepsOuterOutlinesCounterClockwiseAndIslandsClockwise)
{
    const CPolyline ccw = Rect(0, 0, 10, 10, false);
    CPolyline cw = ccw;
    cw.Reverse();
    ParallelPocketData data;
    for (const CPolyline& p : {ccw, cw}) {
        data.Add(p, false);
        data.Add(p, true);
    }
    data.AddOuter(FromXY({{0, 0}, {5, 0}}));  // kept by this form, for what it is
    ASSERT_EQ(data.contours.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data.contours[i].Orientation(), i % 2 == 0 ? 1 : -1) << i;
    EXPECT_EQ(data.contours[4].Size(), 2);
    data.Clear();
    EXPECT_TRUE(data.contours.empty());
}

// A convex outline with no vertex on a pass: one zig-zag through every pass in
// order, then (with add-contours) the outline itself, closed.
TEST(ParallelPocket, ConvexOutlineGivesOneZigZagThenTheOutline)
{
    // Hexagon spanning y 0.5 .. 20; the grown box starts at -0.5, so passes lie
    // at -0.5 + 3k: 2.5, 5.5, ..., 17.5 cross it.
    const XYList hexagon = {{5, 0.5}, {15, 0.5}, {20, 10.5}, {15, 20}, {5, 20}, {0, 10.5}};
    for (bool closed : {false, true}) {
        CPolyline outline = FromXY(hexagon);
        if (closed)
            outline.Add(outline.First());
        ParallelPocketData data;
        data.AddOuter(outline);
        ASSERT_EQ(ParallelPocket(data, 3.0, true, nullptr, true), 2u);
        // The pass at -0.5 is pass 0, so the first to cut runs back toward -X; the
        // boundary joins the passes, taking the vertex (0, 10.5) on the way.
        const double u = 5 / 9.5;  // run of the upper slanted edges per unit of y
        const XYList zigzag = {{16, 2.5},           {4, 2.5},           {2.5, 5.5},  {17.5, 5.5},     {19, 8.5},
                               {1, 8.5},            {0, 10.5},          {u, 11.5},   {20 - u, 11.5},  {20 - 4 * u, 14.5},
                               {4 * u, 14.5},       {7 * u, 17.5},      {20 - 7 * u, 17.5}};
        ASSERT_EQ(data.Path(0).Size(), int(zigzag.size()));
        for (std::size_t i = 0; i < zigzag.size(); ++i) {
            EXPECT_NEAR(data.Path(0).At(int(i)).x, zigzag[i].first, 1e-9) << i;
            EXPECT_NEAR(data.Path(0).At(int(i)).y, zigzag[i].second, 1e-9) << i;
        }
        CPolyline expected = FromXY(hexagon);
        expected.Add(expected.First());
        EXPECT_EQ(XY(data.Path(1)), XY(expected));
    }
}

// The pass segments of a path as (y, kind): 'F' full width, 'L' left of the
// island at 35..65, 'R' right of it.
std::vector<std::pair<long, char>> PassPieces(const CPolyline& p)
{
    std::vector<std::pair<long, char>> pieces;
    for (int i = 0; i + 1 < p.Size(); ++i) {
        const Point& a = p.At(i);
        const Point& b = p.At(i + 1);
        if (std::fabs(a.y - b.y) > 1e-9)
            continue;
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        pieces.emplace_back(std::lround(a.y), hi - lo > 50 ? 'F' : hi <= 35 ? 'L' : 'R');
    }
    return pieces;
}

TEST(ParallelPocket, SquareWithCentredIslandGivesTwoPaths)
{
    ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 100, 100));
    data.AddIsland(Rect(35, 35, 65, 65));
    // Passes at -1 + 7k; those at 41, 48, 55 and 62 meet the island. The pass at 34
    // below it is odd and ends on the left, so the first path climbs the left strip.
    ASSERT_EQ(ParallelPocket(data, 7.0, true, nullptr, false), 2u);
    using Pieces = std::vector<std::pair<long, char>>;
    EXPECT_EQ(PassPieces(data.Path(0)), (Pieces{{6, 'F'}, {13, 'F'}, {20, 'F'}, {27, 'F'}, {34, 'F'}, {41, 'L'},
                                                {48, 'L'}, {55, 'L'}, {62, 'L'}, {69, 'F'}, {76, 'F'}, {83, 'F'},
                                                {90, 'F'}, {97, 'F'}}));
    EXPECT_EQ(PassPieces(data.Path(1)), (Pieces{{41, 'R'}, {48, 'R'}, {55, 'R'}, {62, 'R'}}));
}

// Vertices on the line: a touch adds nothing, a crossing vertex one pair, an edge
// along the line a crossing at each end.
TEST(ParallelPocket, CrossingsOfAPassThroughVertices)
{
    struct Case {
        const char* what;
        XYList outline;
        std::vector<double> passXs;  // crossings in pass order
        int outlineCrossings;        // new points in the outline list
    };
    const std::vector<Case> cases = {
        {"touching vertex", {{0, 0}, {5, 5}, {-5, 5}}, {}, 0},
        {"crossing vertex", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, 0}}, {-5, 5}, 1},
        {"edge along the line", {{-5, -5}, {5, -5}, {5, 0}, {-5, 0}}, {-5, 5}, 0},
        {"plain crossings", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {-5, 5}, 2},
    };
    for (const Case& c : cases) {
        cam::PathPointList outline = cam::MakeOutlineList(FromXY(c.outline), false);
        cam::PathPointList pass = cam::MakePassList(Point(-10, 0, 0), Point(10, 0, 0));
        cam::RenumberPoints(outline);
        cam::RenumberPoints(pass);
        ScanLine line;
        line.start = pass.front()->pt;
        line.end = pass.back()->pt;
        EXPECT_EQ(cam::IntersectOutline(pass, outline, line), int(c.passXs.size())) << c.what;
        cam::SortPoints(pass);
        std::vector<double> xs;
        for (const auto& p : pass)
            if (p->crossing) {
                xs.push_back(p->pt.x);
                ASSERT_NE(p->partner, nullptr);
                EXPECT_EQ(p->partner->partner, p.get()) << c.what;
                EXPECT_EQ(p->partner->owner, &outline) << c.what;
            }
        EXPECT_EQ(xs, c.passXs) << c.what;
        EXPECT_EQ(int(outline.size()) - int(c.outline.size()), c.outlineCrossings) << c.what;
    }
}

// Passes at -1 + k * step over outlines whose vertices lie on passes: the walk
// runs along an edge that lies on a pass.
TEST(ParallelPocket, WalkFollowsAnEdgeLyingOnAPass)
{
    ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 10, 6));
    // Passes at -1 (toward +X, meets nothing) and 6 (back toward -X, along the top).
    ASSERT_EQ(ParallelPocket(data, 7.0, true, nullptr, false), 1u);
    EXPECT_EQ(XY(data.Path(0)), (XYList{{10, 6}, {0, 6}}));
}

TEST(ParallelPocket, PassesLieAtWholeStepsFromTheGrownBoxBottom)
{
    struct Case {
        double height;
        double stepover;
        std::vector<double> ys;  // pass lines that cut the rectangle (0,0)-(20,height)
    };
    const std::vector<Case> cases = {
        {10, 5, {4, 9}},           // grown box 12 high: passes at 0, 5, 10, 15 above its bottom
        {10, 4, {3, 7}},           // passes at 0, 4, 8, 12
        {0.5, 5, {}},              // narrower than the step-over: no pass reaches it
        {10, 2.5, {1.5, 4, 6.5, 9}},
    };
    for (const Case& c : cases) {
        ParallelPocketData data;
        data.AddOuter(Rect(0, 0, 20, c.height));
        ParallelPocket(data, c.stepover, true, nullptr, false);
        std::vector<double> ys;
        for (const CPolyline& p : data.paths)
            for (int i = 0; i + 1 < p.Size(); ++i)
                if (p.At(i).y == p.At(i + 1).y)
                    ys.push_back(p.At(i).y);
        ASSERT_EQ(ys.size(), c.ys.size()) << c.height << " / " << c.stepover;
        for (std::size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i], c.ys[i], 1e-12);
    }
}

TEST(ParallelPocket, VerticalPassesStepInXAndEvenOnesRunDown)
{
    ParallelPocketData data;
    data.AddOuter(Rect(0, 0, 10, 20, false));
    // Passes at x = -1 (down), 3 (up), 7 (down), 11 (up).
    ASSERT_EQ(ParallelPocket(data, 4.0, false, nullptr, false), 1u);
    EXPECT_EQ(XY(data.Path(0)), (XYList{{3, 0}, {3, 20}, {7, 20}, {7, 0}}));
}

TEST(ParallelPocket, PassCoordinatesStopAtTheFirstValueNotBelowTheExtent)
{
    struct Case {
        double y0;
        std::vector<double> values;
        XYList path;
    };
    const std::vector<Case> cases = {
        // Grown box 22 high: 22 stops the list, so the pass at 3 never comes.
        {0, {5, 15, 22, 3}, {{0, 5}, {10, 5}, {10, 15}, {0, 15}}},
        // The same extent 100 higher up: 110 lies inside but is not below 22.
        {100, {110, 30}, {}},
    };
    for (const Case& c : cases) {
        ParallelPocketData data;
        data.AddOuter(Rect(0, c.y0, 10, c.y0 + 20));
        ParallelPocket(data, 0.0, true, &c.values, false);  // the step-over is not used
        EXPECT_EQ(data.PathCount(), c.path.empty() ? 0 : 1);
        if (data.PathCount() == 1) {
            EXPECT_EQ(XY(data.Path(0)), c.path);
        }
    }
}

TEST(ParallelPocket, RefusesAStepOverThatNeverEndsThePasses)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double stepover : {0.0, -1.0, std::nan(""), inf, 1e-9}) {
        ParallelPocketData data;
        data.AddOuter(Rect(0, 0, 100, 100));
        EXPECT_THROW(ParallelPocket(data, stepover, true, nullptr, false), bv::Exception) << stepover;
    }
    ParallelPocketData data;
    data.AddOuter(FromXY({{0, 0}, {10, 0}, {10, inf}}));
    EXPECT_THROW(ParallelPocket(data, 1.0, true, nullptr, false), bv::Exception);
}

// Passes are bounded by what they hold, not by their number: a full router
// sheet cleared across its 2440 mm at 0.001 mm (2.44 million passes, some
// 1.2 GB) passes the check on a desktop, and is refused on a computer of 1 GB
// with the need named.
TEST(ParallelPocket, PassesAreBoundedByTheirMemoryNotTheirCount)
{
    {
        const bv::ScopedComputerMemory desktop(16ull << 30);
        EXPECT_NO_THROW(cam::CheckPassCount(1220, 2440, 0.001, "test"));
    }
    const bv::ScopedComputerMemory small(1ull << 30);
    try {
        cam::CheckPassCount(1220, 2440, 0.001, "test");
        ADD_FAILURE() << "accepted";
    } catch (const bv::Exception& e) {
        const std::string message = e.GetMessage();
        EXPECT_EQ(message.rfind("Clearing in zig-zag passes needs about 1.2 GB for 2440000 passes", 0), 0u) << message;
        EXPECT_NE(message.find("; this computer has 1.0 GB."), std::string::npos) << message;
    }
}

// The edge (0,2)-(-5,2) lies on the pass at y = 2, which so gets three crossings;
// the walk that starts at the last one, (4.6, 2), runs off the pass's end and
// yields a single point. Ending the whole walk there would leave the pieces of
// the passes at y = 3 and 4 uncut; the walk goes on and cuts them.
TEST(ParallelPocket, SinglePointWalkDoesNotEndTheWalk)
{
    const CPolyline outline = FromXY({{5, 0}, {4, 5}, {0, 2}, {-5, 2}, {-1, -4}, {4, -5}});
    auto walk = [&](cam::SinglePointWalk rule) {
        // The passes ParallelPocket lays at step-over 1: y = -6, -5, ..., 7.
        std::vector<cam::PathPointList> passes;
        for (int k = 0; k < 14; ++k) {
            const Point left(-6, k - 6.0, 0), right(6, k - 6.0, 0);
            passes.push_back(k % 2 == 0 ? cam::MakePassList(left, right) : cam::MakePassList(right, left));
        }
        std::vector<cam::PathPointList> outlines{cam::MakeOutlineList(outline, false)};
        cam::CrossPassesWithOutlines(passes, outlines, true);
        std::vector<CPolyline> paths;
        cam::WalkPaths(passes, paths, nullptr, rule);
        return paths;
    };
    const auto ended = walk(cam::SinglePointWalk::EndWalk);
    const auto walked = walk(cam::SinglePointWalk::Skip);
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(XY(walked[0]), XY(ended[0]));
    const XYList upper = {{4.4, 3}, {4 / 3.0, 3}, {8 / 3.0, 4}, {4.2, 4}};
    ASSERT_EQ(walked[1].Size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(walked[1].At(i).x, upper[i].first, 1e-9);
        EXPECT_NEAR(walked[1].At(i).y, upper[i].second, 1e-9);
    }

    ParallelPocketData data;
    data.AddOuter(outline);
    ASSERT_EQ(ParallelPocket(data, 1.0, true, nullptr, false), 2u);
    EXPECT_EQ(XY(data.Path(0)), XY(walked[0]));
    EXPECT_EQ(XY(data.Path(1)), XY(walked[1]));
}

TEST(ParallelPocket, RandomRegionsAreClearedAndStayInside)
{
    std::mt19937 rng(2104);
    for (int trial = 0; trial < 40; ++trial) {
        const int islands = trial % 4;
        const auto outlines = zigzag_checks::RandomRegion(rng, islands);
        const bool horizontal = trial % 2 == 0;
        const double step = 1.0 + trial * 0.15;
        ParallelPocketData data;
        data.AddOuter(outlines[0]);
        for (int i = 1; i <= islands; ++i)
            data.AddIsland(outlines[i]);
        ParallelPocket(data, step, horizontal, nullptr, false);
        ASSERT_GT(data.PathCount(), 0);
        // A quarter turn (x, y) -> (-y, x) lays vertical passes along X, at y = their old x.
        const double turn = horizontal ? 0.0 : 90.0;
        const auto frame = zigzag_checks::Rotated(data.contours, turn);
        const auto paths = zigzag_checks::Rotated(data.paths, turn);
        BoundingBox box;
        for (const CPolyline& p : frame)
            box.Extend(p.GetBoundingBox());
        zigzag_checks::ExpectSoundZigZag(frame, paths, box.GetMin().y - 1, step,
                                         int((box.GetSize().y + 2) / step) + 2, "trial " + std::to_string(trial));
    }
}
