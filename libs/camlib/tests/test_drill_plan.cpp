// From holes to drilling operations: grouping, the spot group, depths, the
// drill's tool and the remembered settings.

#include <gtest/gtest.h>

#include <cmath>

#include "bv/json.h"
#include "camlib/DrillPlan.h"
#include "camlib/Tool.h"
#include "camlib/bvOpDrilling.h"

namespace {

hole Hole(double x, double y, double d, double bottom, double top, int type = kHoleBlind, bool enabled = true)
{
    hole h;
    h.p = Point2d(x, y);
    h.diameter = d;
    h.zmin = bottom;
    h.zmax = top;
    h.type = type;
    h.enabled = enabled;
    return h;
}

std::vector<double> Diameters(const std::vector<drill_group>& groups)
{
    std::vector<double> d;
    for (const drill_group& g : groups)
        d.push_back(g.diameter);
    return d;
}

TEST(DrillPlan, GroupsByDiameterLargestFirstAndRepeatably)
{
    const struct {
        std::vector<double> holes;
        std::vector<double> groups;
    } cases[] = {
        {{6.0, 6.004}, {6.0}},
        {{6.0, 6.004, 3.2, 10.0, 3.2}, {10.0, 6.0, 3.2}},
        {{4.444}, {4.44}},
    };
    for (const auto& c : cases) {
        std::vector<hole> holes;
        for (double d : c.holes)
            holes.push_back(Hole(holes.size() * 10.0, 0, d, 0, 5));
        const std::vector<drill_group> first = GroupHoleDiameters(holes);
        EXPECT_EQ(Diameters(first), c.groups);
        // Earlier groupings leave nothing behind that changes a later one.
        std::vector<drill_group> scratch;
        ClusterHoleDiameters(holes, 7, scratch, true, 3);
        EXPECT_EQ(Diameters(GroupHoleDiameters(holes)), c.groups);
    }
    std::vector<hole> disabled{Hole(0, 0, 6, 0, 5, kHoleBlind, false)};
    EXPECT_TRUE(GroupHoleDiameters(disabled).empty() || GroupHoleDiameters(disabled)[0].holes.empty());
}

TEST(DrillPlan, SpotGroupMergesHolesAtOnePlaceAndIsKeyedAsASpot)
{
    // A counterbore: a wide bore over a narrow through hole at one centre.
    std::vector<hole> holes{Hole(5, 5, 12, 6, 10), Hole(5, 5, 6, 0, 6, kHoleThrough), Hole(30, 5, 6, 0, 10),
                            Hole(50, 5, 6, 0, 10, kHoleBlind, false)};
    const drill_group spot = MakeSpotGroup(holes);
    EXPECT_TRUE(spot.spot);
    EXPECT_EQ(spot.tipAngle, 118);
    EXPECT_EQ(spot.spotDepth, 3.0);
    ASSERT_EQ(spot.holes.size(), 2u);
    EXPECT_EQ(spot.holes[0].zmin, 0);
    EXPECT_EQ(spot.holes[0].zmax, 10);
    EXPECT_EQ(DrillSettingsKey(spot), "2.5400 mm-spot");
    drill_group drill;
    drill.diameter = 6.35;
    EXPECT_EQ(DrillSettingsKey(drill), "6.3500 mm");
}

TEST(DrillPlan, DepthsOfBlindThroughAndSpotHoles)
{
    drill_group drill;
    drill.diameter = 6;
    drill.breakThru = 0.5;
    const hole blind = Hole(0, 0, 6, 4, 10), through = Hole(0, 0, 6, 0, 10, kHoleThrough);
    drill_group spot = MakeSpotGroup({});
    const double t118 = std::tan((90 - 59) * M_PI / 180);
    const struct {
        const drill_group* group;
        hole h;
        double depth;
    } cases[] = {
        {&drill, blind, 4},
        {&drill, through, -0.5},
        // The spot's cone at the spot drill's own 2.54 mm is shallower than 3 mm.
        {&spot, blind, 10 - 1.27 * t118},
        // A spot never goes below the hole's own depth.
        {&spot, Hole(0, 0, 6, 9.9, 10), 9.9},
        // A small hole stops the cone at its own diameter.
        {&spot, Hole(0, 0, 1, 4, 10), 10 - 0.5 * t118},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DrillPointDepth(*c.group, c.h), c.depth, 1e-9);
}

TEST(DrillPlan, FlatAndPointedDrills)
{
    drill_group group;
    group.diameter = 6;
    group.toolNumber = 4;
    group.plungeRate = 120;
    group.rpm = 2500;
    const auto flat = MakeDrillTool(group);
    EXPECT_EQ(flat->GetDiameter(), 6);
    EXPECT_EQ(flat->GetShaftDiameter(), 6);
    EXPECT_EQ(flat->GetFluteLength(), 1.0);
    EXPECT_EQ(flat->GetToolNumber(), 4);
    EXPECT_EQ(flat->GetRPM(), 2500);

    group.tipAngle = 118;
    const auto pointed = MakeDrillTool(group);
    EXPECT_NEAR(pointed->GetDiameter(), 0.0254, 1e-12);
    EXPECT_EQ(pointed->GetTaperAngle(), 59);
    EXPECT_NEAR(pointed->GetFluteLength(), TaperLengthForRadius(0.0254, 59, 3), 1e-12);
    EXPECT_EQ(pointed->GetShaftDiameter(), 6);

    // A drill whose radius is no wider than the tip flat would get a point of
    // no length: it stays flat, so that its tool is one a job opens again.
    for (const double diameter : {0.01, 0.05, 0.0507, 0.06}) {
        SCOPED_TRACE(diameter);
        group.diameter = diameter;
        const auto small = MakeDrillTool(group);
        EXPECT_GT(small->GetFluteLength(), 0);
        EXPECT_EQ(small->GetTaperAngle(), diameter > 0.051 ? 59 : 0);
    }
}

TEST(DrillPlan, OperationsOnlyForEnabledGroupsWithEnabledHoles)
{
    drill_group group;
    group.diameter = 8;
    group.holes = {Hole(1, 2, 8, 0, 10, kHoleThrough), Hole(3, 4, 8, 2, 10, kHoleBlind, false)};
    group.breakThru = 0.5;
    const auto op = MakeDrillOperation(group);
    ASSERT_TRUE(op);
    ASSERT_EQ(op->GetLocations().size(), 1u);
    EXPECT_EQ(op->GetLocations()[0].z, -0.5);
    EXPECT_FALSE(op->IsSpotDrill());
    EXPECT_EQ(op->GetDisplayName(), L"8.000 Drill");
    group.holes[0].enabled = false;
    EXPECT_FALSE(MakeDrillOperation(group));
    group.holes[0].enabled = true;
    group.enabled = false;
    EXPECT_FALSE(MakeDrillOperation(group));
}

TEST(DrillPlan, SavedSettingsAreCheckedMemberByMember)
{
    drill_group group;
    group.tipAngle = 90;
    group.toolNumber = 5;
    group.rpm = 3000;
    group.plungeRate = 50;
    group.breakThru = 1;
    json_value saved;
    ASSERT_TRUE(saved.Parse(R"({"tipAngle": 180, "rpm": 1, "breakThru": "-1,5", "toolNumber": 0,
                                "plungeRate": 0.05, "spotDepth": "deep"})"));
    ReadDrillSettings(saved, group);
    EXPECT_EQ(group.tipAngle, 90);
    EXPECT_EQ(group.rpm, 3000);
    EXPECT_EQ(group.breakThru, 1);
    EXPECT_EQ(group.toolNumber, 5);
    EXPECT_EQ(group.plungeRate, 50);
    EXPECT_EQ(group.spotDepth, 0);

    // Beyond what the drill dialog takes: kept out alike.
    ASSERT_TRUE(saved.Parse(R"({"breakThru": -10000.5, "spotDepth": 1e308, "plungeRate": 1e308})"));
    ReadDrillSettings(saved, group);
    EXPECT_EQ(group.breakThru, 1);
    EXPECT_EQ(group.spotDepth, 0);
    EXPECT_EQ(group.plungeRate, 50);
    // Its ends are taken, and a depth of either sign.
    ASSERT_TRUE(saved.Parse(R"({"breakThru": -10000, "spotDepth": 10000, "plungeRate": 0.1})"));
    ReadDrillSettings(saved, group);
    EXPECT_EQ(group.breakThru, -10000);
    EXPECT_EQ(group.spotDepth, 10000);
    EXPECT_EQ(group.plungeRate, 0.1);
    ASSERT_TRUE(saved.Parse(R"({"breakThru": -2, "spotDepth": -0.5})"));
    ReadDrillSettings(saved, group);
    EXPECT_EQ(group.breakThru, -2);
    EXPECT_EQ(group.spotDepth, -0.5);
    group.breakThru = 1;
    group.plungeRate = 50;

    ASSERT_TRUE(saved.Parse(R"({"tipAngle": 135, "rpm": 12000, "toolNumber": 7})"));
    ReadDrillSettings(saved, group);
    EXPECT_EQ(group.tipAngle, 135);
    EXPECT_EQ(group.rpm, 12000);
    EXPECT_EQ(group.toolNumber, 7);
    EXPECT_EQ(group.breakThru, 0);     // missing: the default
    EXPECT_EQ(group.plungeRate, 100);  // missing: the default

    json_value written;
    WriteDrillSettings(group, written);
    drill_group again;
    ReadDrillSettings(written, again);
    EXPECT_EQ(again.tipAngle, 135);
    EXPECT_EQ(again.rpm, 12000);
    EXPECT_EQ(again.toolNumber, 7);
    EXPECT_EQ(again.plungeRate, 100);
}

// The speed, tool number and tip angle a drill takes from its saved settings
// are those its drilling operation reopens with from a job: the drill dialog's
// speed (above 1), the tool dialog's numbers and no tool steeper than it takes.
TEST(DrillPlan, SavedSpeedToolNumberAndTipAngleAtTheirEnds)
{
    const struct {
        const char* member;
        double value;
        bool taken;
    } cases[] = {
        {"rpm", 1, false},            {"rpm", 2, true},           {"rpm", 100000, true},
        {"rpm", 100001, false},       {"toolNumber", 0, false},   {"toolNumber", 1, true},
        {"toolNumber", 10000, true},  {"toolNumber", 10001, false}, {"tipAngle", 0, true},
        {"tipAngle", 160, true},      {"tipAngle", 160.5, false}, {"tipAngle", 179, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.value));
        drill_group group;
        group.rpm = 3000;
        group.toolNumber = 5;
        group.tipAngle = 90;
        json_value saved;
        WriteDrillSettings(group, saved);
        saved[c.member].SetDouble(c.value);
        drill_group read = group;
        ReadDrillSettings(saved, read);
        json_value back;
        WriteDrillSettings(read, back);
        json_value before;
        WriteDrillSettings(group, before);
        double now = 0, kept = 0;
        ASSERT_TRUE(back.Get(c.member).GetDouble(now, true));
        ASSERT_TRUE(before.Get(c.member).GetDouble(kept, true));
        EXPECT_EQ(now, c.taken ? c.value : kept);
    }
}

}  // namespace
