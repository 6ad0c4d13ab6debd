#include <gtest/gtest.h>

#include <memory>

#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MaterialDefinition.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"

namespace {

constexpr double kFeedsPi = 3.14159;

using Proposal = FeedsAndSpeeds (*)(const MachineDefinition&, const MaterialDefinition&,
                                   const std::shared_ptr<CTool>&);

// A 1/8-inch two-flute end mill with its own cutting data in inches.
std::shared_ptr<CTool> EighthInchTool(bool automatic)
{
    auto tool = MakeEndMill(1, 0.125, 0.5, 0.125, 1.5, 2);
    tool->SetAutomaticParameters(automatic);
    tool->SetStepover(Dimension(Dimension::kInch, 0.01));
    tool->SetDepthPerPass(Dimension(Dimension::kInch, 0.01));
    tool->SetRPM(5000);
    tool->SetFeedrate(Dimension(Dimension::kInch, 5));
    tool->SetPlungerate(Dimension(Dimension::kInch, 5));
    return tool;
}

// The surface speed at which a cutter of diameter d (inch) asks for n rpm.
double SfmFor(double n, double d)
{
    return n * d * kFeedsPi / 12;
}

MaterialDefinition Material(double sfm, double chipload, double maxdoc = 5)
{
    return MaterialDefinition("", "test", chipload, sfm, 700, maxdoc, 0.05, 4);
}

FeedsAndSpeeds Calc(const MachineDefinition& machine, const MaterialDefinition& material,
                    double diameterIn, double fluteIn, double depthLimitIn)
{
    FeedsAndSpeeds r;
    EXPECT_TRUE(CalcFeedsAndSpeeds(r, machine, material, Dimension(Dimension::kInch, diameterIn),
                                   Dimension(Dimension::kInch, fluteIn), 2,
                                   Dimension(Dimension::kInch, diameterIn),
                                   Dimension(Dimension::kInch, depthLimitIn)));
    return r;
}

}  // namespace

TEST(FeedsAndSpeeds, RoundRPMRoundsHalvesUpAndNeverBelowTheStep)
{
    const struct {
        int n, step, expected;
    } cases[] = {{10249, 500, 10000}, {10250, 500, 10500}, {100, 500, 500},
                 {0, 500, 500},       {27040, 1000, 27000}, {12345, 0, 12345}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundRPM(c.n, c.step), c.expected) << c.n << " by " << c.step;
}

TEST(FeedsAndSpeeds, ToolWithoutAutomaticFlagKeepsItsOwnDataInMillimetres)
{
    const MachineDefinition machine;
    const MaterialDefinition material;
    const auto tool = EighthInchTool(false);
    for (Proposal propose : {Proposal(FeedsSpeedsForFinishing), Proposal(FeedsSpeedsForClearing),
                             Proposal(FeedsSpeedsForCutout)}) {
        const FeedsAndSpeeds r = propose(machine, material, tool);
        EXPECT_DOUBLE_EQ(r.stepover, 0.254);
        EXPECT_DOUBLE_EQ(r.stepdown, 0.254);
        EXPECT_EQ(r.rpm, 5000);
        EXPECT_DOUBLE_EQ(r.feedrate, 127);
        EXPECT_DOUBLE_EQ(r.plungerate, 127);
        EXPECT_EQ(r.cuttingForce, 0);
        EXPECT_EQ(r.deflection, 0);
        EXPECT_EQ(r.mrr, 0);
        EXPECT_EQ(r.power, 0);
        EXPECT_EQ(r.chipload, 0);
        EXPECT_EQ(r.spindleTorque, 0);
    }
    // Forcing the calculation ignores the flag.
    EXPECT_NE(FeedsSpeedsForClearing(machine, material, tool, true).rpm, 5000);
    EXPECT_EQ(FeedsSpeedsForClearing(machine, material, tool, false).rpm, 5000);
}

TEST(FeedsAndSpeeds, SpindleSpeedStaysWithinTheMachinesRange)
{
    const MachineDefinition machine;  // 10000 to 30000 rpm, feed limit 60 inch per minute
    // A small chip load keeps the feed below the machine's limit.
    EXPECT_EQ(Calc(machine, Material(SfmFor(41000, 0.125), 0.0005), 0.125, 0.5, 0.2).rpm, 30000);
    EXPECT_EQ(Calc(machine, Material(SfmFor(7000, 0.125), 0.0005), 0.125, 0.5, 0.2).rpm, 10000);
    EXPECT_EQ(Calc(machine, Material(SfmFor(20240, 0.125), 0.0005), 0.125, 0.5, 0.2).rpm, 20000);
}

TEST(FeedsAndSpeeds, FeedLimitLowersTheSpeedButNeverBelowTheMinimum)
{
    const MachineDefinition machine;
    // 30000 rpm x 2 flutes x 0.002 inch = 120 inch per minute, twice the limit: the
    // speed halves and the feed is held at the limit (or lowered by the depth search).
    FeedsAndSpeeds r = Calc(machine, Material(SfmFor(30000, 0.125), 0.002), 0.125, 0.5, 0.2);
    EXPECT_EQ(r.rpm, 15000);
    EXPECT_LE(r.feedrate, 1524 + 1e-9);

    // Ten times the limit would ask for 3000 rpm: the speed goes back up to 10000.
    r = Calc(machine, Material(SfmFor(30000, 0.125), 0.01), 0.125, 0.5, 0.2);
    EXPECT_EQ(r.rpm, 10000);
    EXPECT_LE(r.feedrate, 1524 + 1e-9);
    // The chip load reached is the feed over the raised speed, well below the asked.
    EXPECT_NEAR(r.chipload, r.feedrate / (10000 * 2), 1e-12);
}

TEST(FeedsAndSpeeds, DepthStaysWithinDiameterFluteLengthLimitAndMaterial)
{
    const MachineDefinition machine;
    for (double maxdoc : {0.0, 0.2, 5.0})
        for (double diameter : {0.03125, 0.125, 0.25, 0.5})
            for (double flute : {0.1, 0.5, 2.0})
                for (double limit : {0.05, 0.3, 10.0}) {
                    const FeedsAndSpeeds r =
                        Calc(machine, Material(300, 0.001, maxdoc), diameter, flute, limit);
                    const double depthIn = r.stepdown / 25.4;
                    SCOPED_TRACE(testing::Message() << "maxdoc " << maxdoc << " D " << diameter
                                                    << " Lf " << flute << " limit " << limit);
                    EXPECT_GT(depthIn, 0);
                    EXPECT_LE(depthIn, diameter + 1e-12);
                    EXPECT_LE(depthIn, flute + 1e-12);
                    EXPECT_LE(depthIn, limit + 1e-12);
                    if (maxdoc > 0) {
                        EXPECT_LE(depthIn, maxdoc * diameter + 1e-12);
                    }
                    EXPECT_LT(r.deflection / 25.4, 0.0002);
                    EXPECT_LT(r.power, machine.spindlePowerWatts);
                }

    // A stiff, short cut where only the material limits the depth: without the
    // limit the depth is deeper than the limit would allow.
    MachineDefinition strong;
    strong.spindlePowerWatts = 1e6;
    const double capped = Calc(strong, Material(300, 1e-6, 0.1), 0.5, 0.5, 10).stepdown;
    const double free = Calc(strong, Material(300, 1e-6, 0.0), 0.5, 0.5, 10).stepdown;
    EXPECT_LE(capped, 0.1 * 0.5 * 25.4 + 1e-9);
    EXPECT_GT(free, capped);
}

TEST(FeedsAndSpeeds, ProposalsSetTheStepoverByKind)
{
    const MachineDefinition machine;
    const MaterialDefinition material;
    auto tool = EighthInchTool(true);
    const double D = 3.175;
    EXPECT_DOUBLE_EQ(FeedsSpeedsForFinishing(machine, material, tool).stepover, 0.2 * D);
    EXPECT_DOUBLE_EQ(FeedsSpeedsForClearing(machine, material, tool).stepover, 0.5 * D);
    const FeedsAndSpeeds clearing = FeedsSpeedsForClearing(machine, material, tool);
    const FeedsAndSpeeds cutout = FeedsSpeedsForCutout(machine, material, tool);
    EXPECT_EQ(cutout.rpm, clearing.rpm);
    EXPECT_EQ(cutout.feedrate, clearing.feedrate);
    EXPECT_EQ(cutout.stepdown, clearing.stepdown);
    // Finishing cuts no deeper than 0.2 D.
    EXPECT_LE(FeedsSpeedsForFinishing(machine, material, tool).stepdown, 0.2 * D + 1e-9);
    EXPECT_GT(clearing.plungerate, 0);
    EXPECT_DOUBLE_EQ(clearing.plungerate, clearing.feedrate / (2 * material.plungeConstant));
    // An empty tool proposes nothing rather than crashing.
    EXPECT_EQ(FeedsSpeedsForClearing(machine, material, nullptr).rpm, 0);
}

TEST(FeedsAndSpeeds, UnusableMachineOrMaterialValuesFallBackToTheToolsOwnData)
{
    const auto tool = EighthInchTool(true);
    MachineDefinition noPower, noRounding, noSpeed, noFeed;
    noPower.spindlePowerWatts = 0;  // the depth search would never end
    noRounding.roundRPM = 0;        // rounding would divide by zero
    noSpeed.maxRPM = 0;
    noSpeed.minRPM = 0;
    noFeed.maxFeedrate = -1;
    MaterialDefinition noSfm, noChip, noPlunge;
    noSfm.sfm = 0;
    noChip.chipload = 0;
    noPlunge.plungeConstant = 0;

    const MachineDefinition machine;
    const MaterialDefinition material;
    const struct {
        const MachineDefinition& m;
        const MaterialDefinition& mat;
    } cases[] = {{noPower, material}, {noRounding, material}, {noSpeed, material},
                 {noFeed, material},  {machine, noSfm},       {machine, noChip},
                 {machine, noPlunge}};
    for (const auto& c : cases) {
        const FeedsAndSpeeds r = FeedsSpeedsForClearing(c.m, c.mat, tool);
        EXPECT_EQ(r.rpm, 5000);
        EXPECT_DOUBLE_EQ(r.feedrate, 127);
        EXPECT_DOUBLE_EQ(r.stepover, 0.254);
    }

    FeedsAndSpeeds r;
    r.rpm = 99;
    EXPECT_FALSE(CalcFeedsAndSpeeds(r, machine, material, Dimension(Dimension::kInch, 0),
                                    Dimension(Dimension::kInch, 1), 2,
                                    Dimension(Dimension::kInch, 0.1), Dimension(Dimension::kInch, 1)));
    EXPECT_EQ(r.rpm, 0);
}
