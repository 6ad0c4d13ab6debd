#include <gtest/gtest.h>

#include <vector>

#include "camlib/PolylineOutput.h"

namespace {

using Points = std::vector<Pointf>;

void ExpectPoints(const CPolylinef& line, const Points& expected)
{
    ASSERT_EQ(line.Size(), static_cast<int>(expected.size()));
    for (int i = 0; i < line.Size(); ++i)
        EXPECT_TRUE(line.points[i].IsIdentical(expected[i])) << "point " << i;
}

} // namespace

TEST(PolylineOutput, RapidPlungeAndCutMeetAtTheBottomOfThePlunge)
{
    PolylineOutput out;
    out.SetRetractHeight(7);
    out.Retract();
    out.RapidXY({10, 0, 5});
    out.Plunge(-1);
    out.Linear({20, 0, -1});
    out.Retract();

    std::vector<CPolylinef> rapid, feed;
    out.TakePaths(rapid, feed);
    // The rapid line does not begin at (0, 0, 7): XY was unknown when it started.
    ASSERT_EQ(rapid.size(), 1u);
    ExpectPoints(rapid[0], {{10, 0, 7}, {10, 0, -1}});
    ASSERT_EQ(feed.size(), 1u);
    ExpectPoints(feed[0], {{10, 0, -1}, {20, 0, -1}, {20, 0, 7}});
}

TEST(PolylineOutput, MovesBeforeAKnownPositionDrawNothing)
{
    PolylineOutput out;
    out.Plunge(3);  // only the height becomes known
    out.Retract();
    std::vector<CPolylinef> rapid, feed;
    out.TakePaths(rapid, feed);
    EXPECT_TRUE(rapid.empty());
    EXPECT_TRUE(feed.empty());

    // A rapid in XY with no height known leaves an empty line that TakePaths drops.
    PolylineOutput fresh;
    fresh.RapidXY({1, 2, 3});
    fresh.Linear({4, 5, 6});
    fresh.TakePaths(rapid, feed);
    EXPECT_TRUE(rapid.empty());
    ASSERT_EQ(feed.size(), 1u);
    ExpectPoints(feed[0], {{4, 5, 6}});
}

TEST(PolylineOutput, PositionCarriesOverFromOneOperationToTheNext)
{
    PolylineOutput out;
    out.SetRetractHeight(10);
    out.Retract();
    out.Rapid({0, 0, 10});
    out.Linear({5, 0, 0});
    std::vector<CPolylinef> rapid, feed;
    out.TakePaths(rapid, feed);
    ASSERT_EQ(feed.size(), 1u);

    // The retract between operations draws nothing, yet the next rapid line
    // starts from where it left the tool.
    out.Retract();
    out.RapidXY({8, 8, 0});
    out.TakePaths(rapid, feed);
    EXPECT_TRUE(feed.empty());
    ASSERT_EQ(rapid.size(), 1u);
    ExpectPoints(rapid[0], {{5, 0, 10}, {8, 8, 10}});
}

TEST(PolylineOutput, ArcsAreDrawnAsTheChordsThatAreCut)
{
    PolylineOutput out;
    out.Rapid({10, 0, -1});
    out.ArcXY({0, 0, -1}, {10, 0, -1}, {0, 10, -1}, true);
    out.Linear({0, 20, -1});
    std::vector<CPolylinef> rapid, feed;
    out.TakePaths(rapid, feed);
    ASSERT_EQ(feed.size(), 1u);
    const CPolylinef& line = feed[0];
    // The arc's 113 chord points, begun at the rapid's end, then the line.
    ASSERT_EQ(line.Size(), 1 + 113 + 1);
    for (int i = 1; i <= 113; ++i)
        EXPECT_NEAR(std::hypot(line.points[i].x, line.points[i].y), 10.0, 1e-4);
    EXPECT_TRUE(line.points[113].IsIdentical(Pointf(0, 10, -1)) ||
                line.points[113].Distance(Pointf(0, 10, -1)) < 1e-5);
    EXPECT_TRUE(line.points[114].IsIdentical(Pointf(0, 20, -1)));
}
