#include <gtest/gtest.h>

#include "camlib/CalcTimeOutput.h"

namespace {

// The linker's pattern at retract 5: rapid over the start, plunge, cut, leave.
void WriteSlot(CCalcTimeOutput& out)
{
    out.Retract();
    out.RapidXY({0, 0, 5});
    out.Plunge(0);
    out.Linear({100, 0, 0});
    out.Retract();
}

} // namespace

TEST(CalcTimeOutput, FeedAndPlungeCostTimeAndRapidsAndRetractsDoNot)
{
    struct Case {
        const char* name;
        double feed, plunge;
        double time;
    } cases[] = {
        {"both rates", 1000, 250, 5.0 / 250 + 100.0 / 1000},
        {"no feed rate", 0, 250, 5.0 / 250},
        // Facing and stock-edge preparation plunge at the feedrate with a plunge rate of 0.
        {"plunge rate 0", 1000, 0, 105.0 / 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCalcTimeOutput out;
        out.SetRetractHeight(5);
        out.SetFeedrate(c.feed);
        out.SetPlungeRate(c.plunge);
        WriteSlot(out);
        // The retract back to 5 is a rapid, as posts write it.
        EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 5.0);
        EXPECT_DOUBLE_EQ(out.GetFeedDistance(), 105.0);
        EXPECT_NEAR(out.GetTime(), c.time, 1e-12);
    }
}

TEST(CalcTimeOutput, AnXYRapidKeepsItsHeightSoThePlungeDropsTheWholeWay)
{
    CCalcTimeOutput out;
    out.SetFeedrate(1000);
    out.SetPlungeRate(400);
    out.SetRetractHeight(10);
    out.Rapid({0, 0, 0});  // the first call only places the tool
    out.RapidZ(10);
    out.RapidXY({3, 4, -2});
    EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 15.0);
    EXPECT_DOUBLE_EQ(out.GetFeedDistance(), 0.0);
    // From the rapid's height 10 down to -2 at the plunge rate.
    out.Plunge(-2);
    EXPECT_DOUBLE_EQ(out.GetFeedDistance(), 12.0);
    EXPECT_NEAR(out.GetTime(), 12.0 / 400, 1e-12);
    out.Retract();
    EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 27.0);
    EXPECT_NEAR(out.GetTime(), 12.0 / 400, 1e-12);
}

TEST(CalcTimeOutput, ArcsAreTimedAsTheirChords)
{
    CCalcTimeOutput out;
    out.SetFeedrate(100);
    out.Linear({10, 0, 0});
    out.ArcXY({0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, true);
    // Chords at 0.001 fall short of the half circle by very little.
    EXPECT_NEAR(out.GetFeedDistance(), 10 * M_PI, 0.01);
    EXPECT_LT(out.GetFeedDistance(), 10 * M_PI);
    EXPECT_NEAR(out.GetTime(), out.GetFeedDistance() / 100, 1e-12);
}
