#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camlib/MatSideTracer.h"
#include "cl_test_support.h"

namespace {

struct P {
    double x, y, z;
    int kind = 3;
};

struct Traced {
    bool result = false;
    std::vector<std::vector<Point>> contours;
};

Traced RunTracer(const std::vector<P>& pts, double gap)
{
    ProjectedPointChain input;
    for (const P& p : pts) {
        ProjectedPoint q{Point(p.x, p.y, p.z)};
        q.SetKind(p.kind);
        input.push_back(q);
    }
    MatSideTracer tracer;
    TracedContourList out;
    Traced t;
    t.result = tracer.Trace(input, out, gap);
    EXPECT_TRUE(input.empty());
    for (const ProjectedPointChain& c : out) {
        t.contours.emplace_back();
        for (const ProjectedPoint& q : c)
            t.contours.back().push_back(Point(q.p));
    }
    return t;
}

std::string Describe(const std::vector<Point>& c)
{
    std::string s;
    for (const Point& p : c)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
    return s;
}

// Compared in both directions, since the tracer does not orient contours, and
// at the float precision in which the points travel.
bool SameChain(const std::vector<Point>& got, std::vector<Point> want)
{
    const auto equal = [&](const std::vector<Point>& w) {
        if (w.size() != got.size())
            return false;
        for (size_t i = 0; i < w.size(); ++i)
            if (w[i].Distance(got[i]) > 1e-6)
                return false;
        return true;
    };
    if (equal(want))
        return true;
    std::reverse(want.begin(), want.end());
    return equal(want);
}

} // namespace

TEST(MatSideTracer, SideNormalsAndSideOfTiesCountLeft)
{
    EXPECT_TRUE(MatSideTracer::SideNormal(1).IsIdentical(Point(1, 0, 0)));
    EXPECT_TRUE(MatSideTracer::SideNormal(2).IsIdentical(Point(-1, 0, 0)));
    EXPECT_TRUE(MatSideTracer::SideNormal(3).IsIdentical(Point(0, 1, 0)));
    EXPECT_TRUE(MatSideTracer::SideNormal(4).IsIdentical(Point(0, -1, 0)));
    EXPECT_TRUE(MatSideTracer::SideNormal(0).IsIdentical(Point(-1, 0, 0)));
    EXPECT_TRUE(MatSideTracer::SideNormal(7).IsIdentical(Point(-1, 0, 0)));

    const Point east(5, 0, 0);
    EXPECT_TRUE(MatSideTracer::SideOf(3, east));  // +Y is left of +X
    EXPECT_FALSE(MatSideTracer::SideOf(4, east)); // -Y is right of +X
    EXPECT_TRUE(MatSideTracer::SideOf(1, east));  // straight ahead counts as left
    EXPECT_TRUE(MatSideTracer::SideOf(2, east));  // straight behind too
    EXPECT_TRUE(MatSideTracer::SideOf(4, Point(0, 0, 0))); // no direction: a tie
}

// Each row: the input points, the gap, the expected result and the expected
// contours (in either direction). Every case also runs with no internal check.
TEST(MatSideTracer, WalksTable)
{
    struct Case {
        const char* name;
        std::vector<P> input;
        double gap;
        bool result;
        std::vector<std::vector<Point>> contours;
    };
    const std::vector<Point> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const Point a(0, 0, 0), b(1, 0, 0), d(1, 1, 0);
    const Point steepUp(1.3, -0.3, 5), steepDown(1.3, 0.3, -5);
    const std::vector<Case> cases = {
        {"empty input", {}, 1.5, true, {}},
        {"one point", {{2, 3, 4}}, 1.5, false, {{{2, 3, 4}}}},
        {"line in order", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 1.5, true, {line}},
        {"line reversed", {{4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 1.5, true, {line}},
        {"line from the middle", {{2, 0, 0}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 1.5, true, {line}},
        {"two far points", {{0, 0, 0}, {3, 0, 0}}, 1.5, false, {{{0, 0, 0}}, {{3, 0, 0}}}},
        {"steep sole candidate is taken", {{0, 0, 0}, {1, 0, 0}, {1.3, -0.3, 5}}, 1.2, true, {{a, b, steepUp}}},
        {"steep candidate among two is dropped",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1.3, -0.3, 5}}, 1.2, false, {{a, b, d}, {steepUp}}},
        {"all candidates steep end the walk",
         {{0, 0, 0}, {1, 0, 0}, {1.3, -0.3, 5}, {1.3, 0.3, -5}}, 1.2, true, {{a, b}, {steepUp, steepDown}}},
        {"a nearer point ahead is passed over",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1.5, 0.3, 0}}, 1.5, true, {{a, b, {2, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cltest::CheckRecorder checks;
        const Traced t = RunTracer(c.input, c.gap);
        EXPECT_EQ(t.result, c.result);
        ASSERT_EQ(t.contours.size(), c.contours.size());
        for (size_t i = 0; i < c.contours.size(); ++i)
            EXPECT_TRUE(SameChain(t.contours[i], c.contours[i])) << Describe(t.contours[i]) << " want " << Describe(c.contours[i]);
        EXPECT_TRUE(checks.Get().empty());
    }
}

// From b the walk (heading +X) sees c, nearly in line, and e, off to the
// side. Side and level decide before the direction does; the one not chosen
// may then be passed over, so only the step after b is compared.
TEST(MatSideTracer, CandidateChoiceBySideLevelAndDirection)
{
    struct Case {
        const char* name;
        double cz, ez;
        int ckind, ekind;
        bool cFirst;
    };
    const std::vector<Case> cases = {
        {"both level: more in line wins", 0.0, 0.0, 3, 3, true},
        {"only the other is level", 0.2, 0.0, 3, 3, false},
        {"neither level: more in line wins", 0.2, 0.2, 3, 3, true},
        {"only the other keeps the side", 0.0, 0.0, 4, 3, false},
        {"both change the side: more in line wins", 0.0, 0.0, 4, 4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const P c{2, 0.1, k.cz, k.ckind}, e{1.9, 0.9, k.ez, k.ekind};
        const Traced t = RunTracer({{0, 0, 0}, {1, 0, 0}, c, e}, 1.5);
        ASSERT_EQ(t.contours.size(), 1u);
        std::vector<Point> got = t.contours[0];
        if (got.front().x != 0.0)
            std::reverse(got.begin(), got.end());
        ASSERT_GE(got.size(), 3u) << Describe(got);
        const P& want = k.cFirst ? c : e;
        EXPECT_LT(got[2].Distance(Point(want.x, want.y, want.z)), 1e-6) << Describe(got);
    }
}

// A grid sample exactly at the level is the same crossing on its X and its Y
// fibre: coincident candidates must neither crash the sort nor break the walk.
TEST(MatSideTracer, CoincidentPointsAreSafe)
{
    std::vector<P> pts;
    for (int i = 0; i < 6; ++i) {
        pts.push_back({double(i), 0, 0, 1});
        pts.push_back({double(i), 0, 0, 3});
        pts.push_back({double(i), 0, 0, 4});
    }
    cltest::CheckRecorder checks;
    const Traced t = RunTracer(pts, 1.5);
    ASSERT_EQ(t.contours.size(), 1u);
    const std::vector<Point>& c = t.contours[0];
    const bool rising = c.front().x <= c.back().x;
    for (size_t i = 1; i < c.size(); ++i)
        EXPECT_TRUE(rising ? c[i - 1].x <= c[i].x : c[i - 1].x >= c[i].x) << Describe(c);
    EXPECT_EQ(std::min(c.front().x, c.back().x), 0.0);
    EXPECT_EQ(std::max(c.front().x, c.back().x), 5.0);
    EXPECT_TRUE(checks.Get().empty());

    // Nothing but copies of one point.
    const Traced same = RunTracer({{1, 1, 1, 1}, {1, 1, 1, 2}, {1, 1, 1, 3}, {1, 1, 1, 4}}, 0.5);
    EXPECT_TRUE(same.result);
    ASSERT_FALSE(same.contours.empty());
}

TEST(MatSideTracer, GetContoursCopiesTheLastOutput)
{
    ProjectedPointChain input;
    input.emplace_back(Point(0, 0, 0));
    input.emplace_back(Point(1, 0, 0));
    MatSideTracer tracer;
    TracedContourList out, copy;
    EXPECT_TRUE(tracer.GetContours(copy));
    EXPECT_TRUE(copy.empty());
    tracer.Trace(input, out, 1.5);
    EXPECT_TRUE(tracer.GetContours(copy));
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].size(), 2u);
}
