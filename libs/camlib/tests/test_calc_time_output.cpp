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

TEST(CalcTimeOutput, FeedPlungeAndRetractCostTimeAndRapidsDoNot)
{
    struct Case {
        const char* name;
        double feed, plunge;
        double time;
    } cases[] = {
        {"both rates", 1000, 250, 5.0 / 250 + 100.0 / 1000 + 5.0 / 1000},
        {"no feed rate", 0, 250, 5.0 / 250},
        {"no plunge rate", 1000, 0, 105.0 / 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCalcTimeOutput out;
        out.SetRetractHeight(5);
        out.SetFeedrate(c.feed);
        out.SetPlungeRate(c.plunge);
        WriteSlot(out);
        EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 0.0);
        EXPECT_DOUBLE_EQ(out.GetFeedDistance(), 110.0);
        EXPECT_NEAR(out.GetTime(), c.time, 1e-12);
    }
}

TEST(CalcTimeOutput, RapidsAddTheirFullLengthButNoTime)
{
    CCalcTimeOutput out;
    out.SetFeedrate(1000);
    out.SetPlungeRate(250);
    out.Rapid({0, 0, 0});  // the first call only places the tool
    out.RapidXY({3, 4, 12});
    EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 13.0);
    // The XY rapid went to its target's height, so a plunge there costs nothing.
    out.Plunge(12);
    out.RapidZ(20);
    EXPECT_DOUBLE_EQ(out.GetRapidDistance(), 21.0);
    EXPECT_DOUBLE_EQ(out.GetFeedDistance(), 0.0);
    EXPECT_DOUBLE_EQ(out.GetTime(), 0.0);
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
