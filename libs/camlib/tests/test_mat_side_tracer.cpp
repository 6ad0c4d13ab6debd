#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bv/progress.h"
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

namespace {

// Points as the net gives them: kinds 1 to 4, some coincident, some in
// clusters many to a gap, some along lines a fraction of a gap apart.
ProjectedPointChain TracerFamilyInput(std::mt19937& random, int shape, int count)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> kind(1, 4);
    ProjectedPointChain input;
    for (int i = 0; i < count; ++i) {
        Point p;
        switch (shape) {
        case 0:  // a cluster: dozens of points within one gap of each other
            p = Point(3.0 * unit(random), 3.0 * unit(random), 0.1 * unit(random));
            break;
        case 1:  // lines a third of a gap apart along, one gap apart across
            p = Point(0.33 * (i % 400), 1.0 * (i / 400), 0.0);
            break;
        case 2:  // rings, with every tenth point repeated
            p = Point(std::cos(i * 0.05) * (5 + i / 200), std::sin(i * 0.05) * (5 + i / 200), 0.0);
            break;
        default:  // scattered thinly: most points start a contour of their own
            p = Point(400.0 * unit(random), 400.0 * unit(random), unit(random));
            break;
        }
        ProjectedPoint q(p);
        q.SetKind(kind(random));
        input.push_back(q);
        if (shape == 2 && i % 10 == 0)
            input.push_back(q);
    }
    return input;
}

std::vector<std::vector<Point>> TracedPoints(const TracedContourList& out)
{
    std::vector<std::vector<Point>> points;
    for (const ProjectedPointChain& c : out) {
        points.emplace_back();
        for (const ProjectedPoint& q : c)
            points.back().push_back(Point(q.p));
    }
    return points;
}

} // namespace

// The hook is the trace's only look at a cancel: it must come while the
// input is indexed, then after at most kStride points have left the input
// (read from the input itself, not the tracer's count) and once the input is
// empty, whatever the input's shape; it changes nothing traced, and what it
// throws ends the trace at once.
TEST(MatSideTracer, TheStrideHookComesEveryFewPointsAndItsThrowEndsTheTrace)
{
    std::mt19937 random(20261217);
    for (int shape = 0; shape < 4; ++shape) {
        for (const int count : {1, 300, 5000}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << count << " points");
            const ProjectedPointChain input = TracerFamilyInput(random, shape, count);
            const std::size_t total = input.size();

            ProjectedPointChain plain = input;
            TracedContourList plainOut;
            MatSideTracer().Trace(plain, plainOut, 1.0);

            ProjectedPointChain hooked = input;
            TracedContourList hookedOut;
            std::size_t calls = 0, indexingCalls = 0, lastGone = 0;
            bool indexed = false;
            MatSideTracer().Trace(hooked, hookedOut, 1.0, [&](std::size_t taken, std::size_t all) {
                ++calls;
                EXPECT_EQ(all, total);
                const std::size_t gone = total - hooked.size();
                EXPECT_EQ(taken, gone);
                if (!indexed && gone == 0) {
                    ++indexingCalls;
                    return;
                }
                indexed = true;
                EXPECT_LE(gone - lastGone, MatSideTracer::kStride);
                lastGone = gone;
            });
            EXPECT_TRUE(hooked.empty());
            EXPECT_EQ(lastGone, total);
            // While indexing, about one call per kStride points, and one once indexed.
            EXPECT_GE(indexingCalls, total / MatSideTracer::kStride);
            EXPECT_EQ(TracedPoints(hookedOut), TracedPoints(plainOut));

            // A throw at a fraction of the way: nothing more leaves the input.
            for (const double fraction : {0.0, 0.5, 0.9}) {
                ProjectedPointChain cancelled = input;
                TracedContourList cancelledOut;
                std::size_t leftAtThrow = 0;
                const auto cancelAt = static_cast<std::size_t>(fraction * static_cast<double>(total));
                EXPECT_THROW(MatSideTracer().Trace(cancelled, cancelledOut, 1.0,
                                                   [&](std::size_t taken, std::size_t) {
                                                       if (taken < cancelAt)
                                                           return;
                                                       leftAtThrow = cancelled.size();
                                                       throw bv::progress_exception();
                                                   }),
                             bv::progress_exception)
                    << "at " << fraction;
                EXPECT_EQ(cancelled.size(), leftAtThrow);
                EXPECT_GE(leftAtThrow + MatSideTracer::kStride, total - cancelAt);
            }
        }
    }
}
