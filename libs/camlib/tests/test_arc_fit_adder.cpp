/*
 * Feeds hand-built point paths through ArcFitPathAdder and checks which moves reach the PathLinker
 * behind it. The adder turns points into arcs and lines, and the tests read them back from the
 * linker's pending paths, as text or as counts by move type. Each linker holds at most one pending
 * path, which OnlyPath relies on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bv/Polyline.h"
#include "camlib/PathLinker.h"
#include "linker_test_support.h"

namespace {

// n + 1 points on an arc about (cx, cy) from angle a0 through the sweep (degrees).
CPolyline Arc(double cx, double cy, double r, double a0, double sweep, int n, double z = 1.0)
{
    CPolyline p;
    // Both ends are included, so a 360 degree sweep comes back to its first point, up to rounding.
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + sweep * i / n) * M_PI / 180.0;
        p.Add(Point(cx + r * std::cos(a), cy + r * std::sin(a), z));
    }
    return p;
}

struct Kinds {
    int arcs = 0;
    int lines = 0;
};

Kinds Count(const MoveList& moves)
{
    Kinds k;
    for (const auto& m : moves) {
        // A failed cast gives null, so each comparison adds 0 or 1; a move of another type counts
        // as neither.
        k.arcs += std::dynamic_pointer_cast<CArcMoveXY>(m) != nullptr;
        k.lines += std::dynamic_pointer_cast<CMultiLinearMove>(m) != nullptr;
    }
    return k;
}

const MoveList& OnlyPath(const PathLinker& linker)
{
    // EXPECT, because gtest's ASSERT macros compile only in functions returning void.
    EXPECT_EQ(linker.GetPending().size(), 1u);
    return linker.GetPending().front().moves;
}

} // namespace

TEST(ArcFitPathAdder, OnePointPaths)
{
    CPolyline one;
    one.Add(Point(1, 2, 3));
    PathLinker linker;
    ArcFitPathAdder adder(0.01, 0.01, 1e-8, 1.0, &linker);
    adder.Add(one);
    EXPECT_TRUE(linker.GetPending().empty());
    // Enabled, the adder dropped the lone point; disabled, it passes it on as a linear move.
    adder.SetEnabled(0);
    adder.Add(one);
    EXPECT_EQ(cltest::MoveTexts(OnlyPath(linker)), std::vector<std::string>{"Linear 1 2 3"});
}

TEST(ArcFitPathAdder, AFullCircleBecomesTwoHalves)
{
    PathLinker linker;
    ArcFitPathAdder adder(0.01, 0.01, 1e-8, 1.0, &linker);
    // Chords of 2 degrees stray from this circle by 10 * (1 - cos 1 degree), about 0.0015, well
    // within 0.01.
    adder.Add(Arc(5, 5, 10, 0, 360, 180));
    const MoveList& moves = OnlyPath(linker);
    EXPECT_EQ(cltest::MoveTexts(moves),
              (std::vector<std::string>{"ArcXY 5 5 1 15 5 1 -5 5 1 ccw", "ArcXY 5 5 1 -5 5 1 15 5 1 ccw"}));
    EXPECT_EQ(linker.GetPending().front().start, Point(15, 5, 1));
    EXPECT_EQ(linker.GetPending().front().end, Point(15, 5, 1));
}

TEST(ArcFitPathAdder, RadiusLimitsFollowTheCutter)
{
    struct Case {
        double radius;
        int arcs;
    } cases[] = {{0.4, 0}, {0.6, 2}, {99, 2}, {101, 0}};
    // The radii bracket both limits: the lower lies between 0.4 and 0.6, the upper between 99 and
    // 101. The chord count grows with the radius, 69 at 0.6 and 885 at 99, so coarse sampling is
    // not what rules an arc out.
    for (const Case& c : cases) {
        PathLinker linker;
        ArcFitPathAdder adder(0.01, 0.01, 1e-8, 1.0, &linker);
        // Chords half as long as the tolerance allows.
        const int n = static_cast<int>(std::ceil(2 * M_PI * c.radius / (0.5 * std::sqrt(2 * c.radius * 0.01))));
        adder.Add(Arc(0, 0, c.radius, 0, 360, n));
        EXPECT_EQ(Count(OnlyPath(linker)).arcs, c.arcs) << c.radius;
    }
}

TEST(ArcFitPathAdder, StraightRunsAroundAnArc)
{
    // In along -Y to (10, 0), a quarter circle to (0, 10), out along -X.
    CPolyline path;
    // Both straight loops stop at 1, so the arc's end points are not repeated in the path.
    for (int i = 5; i >= 1; --i)
        path.Add(Point(10, -i, 0));
    path.Append(Arc(0, 0, 10, 0, 90, 60, 0));
    for (int i = 1; i <= 5; ++i)
        path.Add(Point(-i, 10, 0));
    PathLinker linker;
    ArcFitPathAdder adder(0.01, 0.01, 1e-8, 1.0, &linker);
    adder.Add(path);
    const std::vector<std::string> texts = cltest::MoveTexts(OnlyPath(linker));
    ASSERT_GE(texts.size(), 3u);
    // The leading run reaches the arc's first point; the trailing one starts
    // one point past its last.
    EXPECT_EQ(texts.front(), "Linear 10 -5 0");
    const auto arc = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Arc", 0) == 0; });
    ASSERT_NE(arc, texts.end());
    EXPECT_EQ(*(arc - 1), "Linear 10 0 0");
    EXPECT_EQ(arc->rfind("ArcXY ", 0), 0u);
    // The surrounding spaces keep the match from starting inside a longer number such as -10.
    EXPECT_NE(arc->find(" 10 0 0 "), std::string::npos) << *arc;  // starts at (10, 0)
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Arc", 0) == 0; }),
              1);
    EXPECT_EQ(*(arc + 1), "Linear -1 10 0");
    EXPECT_EQ(texts.back(), "Linear -5 10 0");
}
