#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "../../bv/tests/comma_locale.h"
#include "../../bv/tests/log_capture.h"
#include "bv/Polyline2d.h"
#include "camlib/SimpleLinker.h"

using cam::SimpleLinker;

namespace {

std::vector<int> Ids(const SimpleLinker& l)
{
    std::vector<int> ids;
    for (int i = 0; i < l.Size(); ++i)
        ids.push_back(l.GetId(i));
    return ids;
}

std::vector<bool> Reversed(const SimpleLinker& l)
{
    std::vector<bool> r;
    for (int i = 0; i < l.Size(); ++i)
        r.push_back(l.IsReversed(i));
    return r;
}

void AddSpot(SimpleLinker& l, double x, double y, int id)
{
    l.AddSegment(Point2d(x, y), Point2d(x, y), id);
}

// The log of ordering spots at x = 0, 10 and 1: the travel falls from 19 to 10.
std::string ThreeSpotsLog()
{
    LogCapture log;
    SimpleLinker three;
    AddSpot(three, 0, 0, 0);
    AddSpot(three, 10, 0, 1);
    AddSpot(three, 1, 0, 2);
    three.calculate();
    return log.Text();
}

} // namespace

TEST(SimpleLinker, XWeighsLessThanY)
{
    // From the exit (0, 0) the piece at (10, 0) costs 81 and the nearer one
    // at (0, 9.5) costs 90.25: only the greedy order from the piece ending at
    // the origin takes (10, 0) next, and it is the cheapest order.
    SimpleLinker l;
    l.AddSegment(Point2d(0, 9.5), Point2d(0, 30), 0);
    l.AddSegment(Point2d(-20, 0), Point2d(0, 0), 1);
    l.AddSegment(Point2d(10, 0), Point2d(10, 30), 2);
    l.calculate();
    EXPECT_EQ(Ids(l), (std::vector<int>{1, 2, 0}));
}

TEST(SimpleLinker, OrderGivenAndGreedyTries)
{
    struct Case {
        const char* what;
        std::vector<double> xs;  // pieces of no length on the X axis
        std::vector<int> ids;
    } cases[] = {
        // The greedy order from the first piece, (0, 2, 1), costs as little
        // as the one from the second but is never tried.
        {"greedy from the first not tried", {0, 10, 1}, {1, 2, 0}},
        // Already cheapest: a try that only equals it does not replace it.
        {"given order kept", {0, 1, 2}, {0, 1, 2}},
        {"two pieces", {0, 5}, {0, 1}},
    };
    for (const Case& c : cases) {
        SimpleLinker l;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            AddSpot(l, c.xs[i], 0, static_cast<int>(i));
        l.calculate();
        EXPECT_EQ(Ids(l), c.ids) << c.what;
    }
}

TEST(SimpleLinker, LogsFromThreePieces)
{
    {
        LogCapture log;
        SimpleLinker none;
        none.calculate();
        SimpleLinker one;
        one.AddSegment(Point2d(5, 5), Point2d(0, 0), 7);
        one.calculate();
        EXPECT_EQ(Ids(one), std::vector<int>{7});
        SimpleLinker two;  // the given order travels 20, the other order none
        two.AddSegment(Point2d(0, 0), Point2d(0, 10), 0);
        two.AddSegment(Point2d(0, -10), Point2d(0, 0), 1);
        two.calculate();
        EXPECT_EQ(Ids(two), (std::vector<int>{1, 0}));
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(ThreeSpotsLog(), "cam::SimpleLinker::calculate(3) - 52.6%, -> 9.0\n");
}

class SimpleLinkerCommaLocale : public CommaLocale {};

TEST_F(SimpleLinkerCommaLocale, SimpleLinkerLogLine)
{
    EXPECT_EQ(ThreeSpotsLog(), "cam::SimpleLinker::calculate(3) - 52.6%, -> 9.0\n");
}

TEST(SimpleLinker, ForwardWinsATieWithReversal)
{
    // Seen from (1, 0) the last piece's start and end are equally far.
    SimpleLinker l(1);
    l.AddSegment(Point2d(0, 5), Point2d(0, -5), 0);
    AddSpot(l, 50, 0, 1);
    AddSpot(l, 1, 0, 2);
    l.calculate();
    EXPECT_EQ(Ids(l), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Reversed(l), (std::vector<bool>{false, false, false}));

    // A piece entered more cheaply at its end is reversed.
    SimpleLinker r(1);
    r.AddSegment(Point2d(0, 60), Point2d(0, 100), 0);
    r.AddSegment(Point2d(0, 50), Point2d(0, 2), 1);
    AddSpot(r, 0, 0, 2);
    r.calculate();
    EXPECT_EQ(Ids(r), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Reversed(r), (std::vector<bool>{false, true, false}));
}

TEST(SimpleLinker, BeyondTwoThousandOneGreedyOrderFromTheFirst)
{
    std::vector<int> xs(2000);
    std::iota(xs.begin(), xs.end(), 1);
    std::shuffle(xs.begin(), xs.end(), std::mt19937(3));
    SimpleLinker l;
    AddSpot(l, 0, 0, 0);
    for (int x : xs)
        AddSpot(l, x, 0, x);
    l.calculate();
    std::vector<int> expected(2001);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(Ids(l), expected);
}

TEST(OrderPathGroups, ReordersAndDropsEmptyGroups)
{
    std::vector<std::vector<CPolyline2d>> groups;
    EXPECT_EQ(OrderPathGroups(groups), 0.0);
    groups.resize(3);
    groups[1].resize(2);  // paths without points have no ends either
    EXPECT_EQ(OrderPathGroups(groups), 0.0);
    EXPECT_TRUE(groups.empty());

    auto spot = [](double x) {
        CPolyline2d p;
        p.Add(x, 0.0);
        return std::vector<CPolyline2d>{p};
    };
    groups = {spot(0), {}, spot(10), spot(1)};
    EXPECT_DOUBLE_EQ(OrderPathGroups(groups), 10.0 / 19.0);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0][0].First().x, 10);
    EXPECT_EQ(groups[1][0].First().x, 1);
    EXPECT_EQ(groups[2][0].First().x, 0);
}
