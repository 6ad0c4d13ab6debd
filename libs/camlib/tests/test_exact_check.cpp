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
