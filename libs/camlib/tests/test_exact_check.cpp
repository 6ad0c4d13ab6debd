// The exact gouge check: its clearance against hand-worked cases and against
// the sampled drop-cutter reference, and the worst reach over moves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "camlib/cl_cutter.h"
#include "exact_check.h"

namespace {

bv::cl_cutter Cutter(double radius, double corner, double taperDegrees = 0.0)
{
    return bv::MakeCutterFromValues(radius, corner, 20.0, taperDegrees, radius, 0.0);
}

// A vertical wall in the plane x = 0, facing -x, from z 0 to 10, y -20..20.
std::vector<cltest::Tri> Wall()
{
    return {{{0, -20, 0}, {0, 20, 0}, {0, 20, 10}}, {{0, -20, 0}, {0, 20, 10}, {0, -20, 10}}};
}

} // namespace

TEST(ExactCheck, ClearanceOfHandWorkedCases)
{
    const cltest::Tri floor{{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
    // The wall's face, its apex at (0, 0, 10) above the cutters' axes.
    const cltest::Tri wall{{0, -20, 0}, {0, 20, 0}, {0, 0, 10}};
    struct Case {
        const char* name;
        double radius, corner;
        cltest::Tri tri;
        Point tip;
        double clearance;
    };
    const Case cases[] = {
        {"ball above a floor", 3, 3, floor, {0, 0, 0.5}, 0.5},
        {"ball sunk into a floor", 3, 3, floor, {0, 0, -0.2}, -0.2},
        {"flat end beside a wall", 3, 0, wall, {-3.25, 0, 2}, 0.25},
        {"flat end cutting a wall", 3, 0, wall, {-2.9, 0, 2}, -0.1},
        {"bull-nose beside a wall", 3, 1, wall, {-3.04, 0, 2}, 0.04},
        // The corner's centre 1 above the tip and 2 from the axis: 45 degrees down to the wall's top edge.
        {"bull-nose over a wall's apex", 3, 1, wall, {-2 - std::sqrt(2.0), 0, 10 - 1 + std::sqrt(2.0)}, 1.0},
        // The ball's centre (-1, 0, 5) lies 1 from the wall: 2 inside the cutter.
        {"ball deep in a wall", 3, 3, wall, {-1, 0, 2}, -2},
        // The cylinder above the ball reaches the wall before the ball does.
        {"ball's flutes above the wall's foot", 3, 3, {{0, -5, 6}, {0, 5, 6}, {0, 0, 9}}, {-2.9, 0, 0}, -0.1},
        // The nearest point of the floor is its corner (10, -10, 0).
        {"flat end far from a floor", 3, 0, floor, {30, 0, 0}, std::hypot(20.0, 10.0) - 3},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(cltest::CutterClearance(Cutter(c.radius, c.corner), c.tri, c.tip), c.clearance, 1e-7) << c.name;
    }
}

// At the height where the sampled drop-cutter reference rests the cutter on
// a triangle, the clearance is nil; above it the cutter is clear, below it is not.
TEST(ExactCheck, ClearanceAgreesWithTheSampledDropCutter)
{
    std::mt19937 rng(74);
    std::uniform_real_distribution<double> coordinate(-4.0, 4.0), height(-3.0, 3.0);
    const auto narrow = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    const bv::cl_cutter cutters[] = {Cutter(3, 3), Cutter(3, 0), Cutter(3, 1), Cutter(2, 0.5, 10.0),
                                     Cutter(2, 2, 15.0)};
    int contacts = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const auto vertex = [&] { return Point(narrow(coordinate(rng)), narrow(coordinate(rng)), narrow(height(rng))); };
        const cltest::Tri tri{vertex(), vertex(), vertex()};
        const bv::cl_cutter& cutter = cutters[trial % 5];
        const double x = coordinate(rng) / 2, y = coordinate(rng) / 2;
        const double z = cltest::SampledContact(cutter, tri, x, y);
        if (!std::isfinite(z))
            continue;
        ++contacts;
        EXPECT_NEAR(cltest::CutterClearance(cutter, tri, Point(x, y, z)), 0.0, 2e-4) << "trial " << trial;
        EXPECT_GT(cltest::CutterClearance(cutter, tri, Point(x, y, z + 0.01)), 0.0) << "trial " << trial;
        EXPECT_LT(cltest::CutterClearance(cutter, tri, Point(x, y, z - 0.01)), 0.0) << "trial " << trial;
    }
    EXPECT_GT(contacts, 30);
}

// A flat end mill that steps 0.015 into a vertical wall, by a feed or a
// rapid: the check measures the sliver at the end of that move, and stock to
// leave moves the limit out.
TEST(ExactCheck, WorstReachAlongMoves)
{
    struct Case {
        double allowance;
        bool rapid;
        double into, worst;
        const char* move;
    };
    const Case cases[] = {{0.0, false, 0.015, 0.015, "Linear"},
                          {0.0, true, 0.015, 0.015, "Rapid"},
                          {0.0, false, -0.2, -0.2, "Linear"},
                          {0.5, false, -0.2, 0.3, "Linear"}};
    for (const Case& c : cases) {
        cltest::ExactCheck check(Wall(), 0.01, c.allowance);
        check.SetCutter(Cutter(3, 0));
        check.RapidZ(20);
        check.Rapid(Point(-10, -15, 5));
        if (c.rapid)
            check.Rapid(Point(-3 + c.into, -15, 5));
        else
            check.Linear(Point(-3 + c.into, -15, 5));
        check.Linear(Point(-10, -15, 5));
        const cltest::ExactFinding w = check.Worst();
        EXPECT_NEAR(w.penetration, c.worst, 1e-9) << c.into << ", allowance " << c.allowance;
        EXPECT_EQ(w.move, c.move);
        EXPECT_EQ(w.moveIndex, 1u);
        EXPECT_NEAR(w.at.x, -3 + c.into, 1e-9);
        EXPECT_EQ(check.Within(), c.worst <= 0.01);
        EXPECT_TRUE(check.Problems().empty());
    }
}

// Many moves reach equally deep at one point, so the jobs that measure them
// find the same worst depth: the earliest move is the one reported, whichever
// job ends first.
TEST(ExactCheck, TheEarliestOfEquallyDeepMovesIsReported)
{
    const Point deepest(-3 + 0.015, -15, 5);
    for (int run = 0; run < 40; ++run) {
        cltest::ExactCheck check(Wall(), 0.01, 0.0);
        check.SetCutter(Cutter(3, 0));
        check.RapidZ(20);
        check.Rapid(Point(-10, -15, 5));
        check.Linear(deepest);
        for (int k = 0; k < 60; ++k) {
            check.Linear(Point(-3.5, -15, 5));
            check.Linear(deepest);
        }
        const cltest::ExactFinding w = check.Worst();
        ASSERT_NEAR(w.penetration, 0.015, 1e-9) << "run " << run;
        ASSERT_EQ(w.moveIndex, 1u) << "run " << run;
    }
}

// An arc is sampled on the circle itself: a ball running round a cylinder of
// facets within a hair of it reaches no further than its chords allow.
TEST(ExactCheck, ArcsAreSampledOnTheCircle)
{
    // A post of radius 5 about the origin, 64 facets from z 0 to 10.
    std::vector<cltest::Tri> post;
    const int n = 64;
    for (int k = 0; k < n; ++k) {
        const double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
        const Point p0(5 * std::cos(a0), 5 * std::sin(a0), 0), p1(5 * std::cos(a1), 5 * std::sin(a1), 0);
        post.push_back({p0, p1, p1 + Point(0, 0, 10)});
        post.push_back({p0, p1 + Point(0, 0, 10), p0 + Point(0, 0, 10)});
    }
    cltest::ExactCheck check(post, 0.01);
    check.SetCutter(Cutter(3, 3));
    // The centre runs at radius 8: the ball touches the vertices, and stands
    // clear of the facets' middles by 5 (1 - cos(pi / 64)).
    check.RapidZ(2);
    check.Rapid(Point(8, 0, 2));
    check.ArcXY(Point(0, 0, 2), Point(8, 0, 2), Point(-8, 0, 2), true);
    EXPECT_NEAR(check.Worst().penetration, 0.0, 1e-9);
    EXPECT_TRUE(check.Within()) << check.Describe();
    EXPECT_GT(check.SampleCount(), static_cast<size_t>(M_PI * 8 / 0.005));

    // One hundredth further in, beyond the tolerance.
    cltest::ExactCheck inner(post, 0.01);
    inner.SetCutter(Cutter(3, 3));
    inner.RapidZ(12);
    inner.Rapid(Point(7.98, 0, 12));
    inner.Plunge(2);
    inner.ArcXY(Point(0, 0, 2), Point(7.98, 0, 2), Point(0, 7.98, 2), true);
    EXPECT_NEAR(inner.Worst().penetration, 0.02, 1e-9);
    EXPECT_FALSE(inner.Within());
}

// A flat end mill crossing the edge of a ledge on a diagonal: its rim cuts
// the edge, and the reach rises and falls at 1/sqrt(2) per mm of travel to a
// peak midway along the move, half a sample spacing from samples laid half
// the tolerance apart. Such samples all stay within the tolerance; the bound
// of the reach between them does not, when the peak lies beyond it.
TEST(ExactCheck, AReachBetweenSamplesIsBounded)
{
    const double tolerance = 0.01;
    // The ledge: z 0 for x >= 0.
    const std::vector<cltest::Tri> ledge{{{0, -20, 0}, {20, 0, 0}, {0, 20, 0}}};
    const bv::cl_cutter cutter = Cutter(3, 0);
    for (const double peak : {0.0115, 0.0095}) {
        // With the rim at (u, v) from the edge, in and below it, the reach is
        // min(u, v): `peak` at the middle, where u = v.
        const Point middle(peak - 3, 0, -peak);
        const Point along = Point(1, 0, 1) * (1 / std::sqrt(2.0));
        // 17 spacings of half the tolerance: the middle lies between samples.
        const double length = 17 * tolerance / 2 * (1 - 1e-9);
        const Point from = middle - along * (length / 2), to = middle + along * (length / 2);
        double sampled = -1e9;
        for (int k = 0; k <= 17; ++k)
            sampled = std::max(sampled, -cltest::CutterClearance(cutter, ledge[0], from + (to - from) * (k / 17.0)));
        EXPECT_LT(sampled, tolerance) << peak;
        EXPECT_NEAR(-cltest::CutterClearance(cutter, ledge[0], middle), peak, 1e-9);

        cltest::ExactCheck check(ledge, tolerance);
        check.SetCutter(cutter);
        check.RapidZ(20);
        check.Rapid(Point(from.x, from.y, 20));
        check.Plunge(from.z);
        check.Linear(to);
        check.Retract();
        EXPECT_EQ(check.Within(), peak <= tolerance) << check.Describe();
        EXPECT_GE(check.WorstBound().penetration, std::min(peak, tolerance) - 1e-3) << check.Describe();
        if (peak > tolerance) {
            EXPECT_EQ(check.WorstBound().move, "Linear");
            EXPECT_NEAR(check.WorstBound().at.x, middle.x, tolerance / 8);
        }
    }
}

// A rapid stays clear of the model: only a vertical one leaving a feed (a
// retract) or reaching the start of one (a plunge point) may touch it as the
// feed does. Stock to leave is uncut stock, the simulation's to see.
TEST(ExactCheck, RapidsKeepClearOfTheModel)
{
    // A floor at z 0 under a 6 mm ball; a tip at -0.005 reaches 0.005 into it.
    const std::vector<cltest::Tri> floor{{{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}},
                                         {{-20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}};
    const Point cut(0, 0, -0.005);
    struct Case {
        const char* name;
        double allowance;
        bool cutFirst;  // plunge to -0.005 and cut to the origin before the moves
        void (*moves)(cltest::ExactCheck&);
        const char* failing;  // the move of the worst bound; "" when within
    };
    const Case cases[] = {
        {"a retract from the cut", 0.0, true, [](cltest::ExactCheck& c) { c.Retract(); }, ""},
        {"a rapid straight up from the cut", 0.0, true, [](cltest::ExactCheck& c) { c.RapidZ(10); }, ""},
        {"a rapid straight down to where a cut starts", 0.0, false,
         [](cltest::ExactCheck& c) {
             c.RapidZ(-0.005);
             c.Linear(Point(0, 0, -0.005));
             c.Retract();
         },
         ""},
        {"a rapid along the floor within the tolerance", 0.0, true,
         [](cltest::ExactCheck& c) {
             c.RapidXY(Point(5, 0, 0));
             c.Retract();
         },
         "RapidXY"},
        {"a rapid leaving the cut sideways", 0.0, true, [](cltest::ExactCheck& c) { c.Rapid(Point(5, 0, 10)); },
         "Rapid"},
        {"a rapid down and up again with no cut", 0.0, false,
         [](cltest::ExactCheck& c) {
             c.RapidZ(-0.005);
             c.RapidZ(10);
         },
         "RapidZ"},
        // The rapid's limit, the stock to leave, lies a long way above the cut's.
        {"a cut in the air from where a rapid ended", 1.5, false,
         [](cltest::ExactCheck& c) { c.Linear(Point(5, 0, 10)); }, ""},
        {"a rapid over the floor within the stock to leave", 0.5, false,
         [](cltest::ExactCheck& c) {
             c.RapidZ(0.3);
             c.RapidXY(Point(5, 0, 0));
             c.Retract();
         },
         ""},
        {"a rapid into the floor beneath the stock to leave", 0.5, false,
         [](cltest::ExactCheck& c) {
             c.RapidZ(-0.005);
             c.RapidXY(Point(5, 0, 0));
             c.Retract();
         },
         "RapidXY"},
    };
    for (const Case& c : cases) {
        cltest::ExactCheck check(floor, 0.01, c.allowance);
        check.SetCutter(Cutter(3, 3));
        check.SetRetractHeight(10);
        check.RapidZ(10);
        check.Rapid(Point(-5, 0, 10));
        if (c.cutFirst) {
            check.Plunge(cut.z);
            check.Linear(cut);
        }
        c.moves(check);
        const bool within = *c.failing == '\0';
        EXPECT_EQ(check.Within(), within) << c.name << ": " << check.Describe();
        if (!within)
            EXPECT_EQ(check.WorstBound().move, c.failing) << c.name << ": " << check.Describe();
        EXPECT_TRUE(check.Problems().empty()) << c.name;
    }
}
