// The cutout command run by name with a scripted dialog: what a new cutout
// starts from, what OK writes back, what an edit and its Cancel leave, the
// dialog's checks in their order and the tool button's proposal.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Command.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/bvOpRough.h"
#include "cutout_command_support.h"

namespace {

class CutoutCommand : public CutoutCommandTest {
protected:
    static bool Running() { return CBrenvik::GetInstance().FindCommand("cutout_toolpath")->IsRunning(); }
    // Returns null for an empty job or an operation of another kind, so the caller has to check.
    // The count uses EXPECT because ASSERT works only in functions returning void.
    static std::shared_ptr<bvOp2D> OnlyCutout()
    {
        const auto ops = AllOps();
        EXPECT_EQ(ops.size(), 1u);
        return ops.empty() ? nullptr : std::dynamic_pointer_cast<bvOp2D>(ops[0]);
    }
    static FeedsAndSpeeds CutoutProposal(const std::shared_ptr<CTool>& tool)
    {
        // Asks for the proposal with the current machine and the document's material, so the
        // expected rates follow these settings instead of being fixed numbers.
        return FeedsSpeedsForCutout(CBrenvik::GetInstance().GetCurrentMachine(), doc().GetMaterial(), tool, false);
    }
};

TEST_F(CutoutCommand, WithoutAModelItWarnsAndOpensNothingAlsoForAnEdit)
{
    // Added while the model is still there, so the edit below names a real operation and can fail
    // only for want of a model.
    auto op = AddCutout();
    doc().SetGeometry(nullptr);
    ScriptedCutoutDialog dialog;
    // Empty arguments ask for a new cutout, the identifier for an edit; both must stop at the same
    // warning.
    for (const std::string& args : {std::string(), UuidArgs(op->GetUUID())}) {
        SCOPED_TRACE(args);
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson("cutout_toolpath", args));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"No file loaded");
        EXPECT_EQ(platform().shown[0].title, L"Warning");
        EXPECT_FALSE(Running());
    }
    EXPECT_TRUE(dialog.shown.empty());
    // AddCutout leaves arc fitting on and an accepted edit turns it off, so this shows that
    // nothing was written.
    EXPECT_TRUE(op->GetEnableArcFit());
}

TEST_F(CutoutCommand, UuidsOfOtherOperationsAreRefusedSilently)
{
    // One identifier belongs to an existing operation of the wrong kind, the other to none at all.
    // Both are refused without a dialog, a message or a change.
    auto rough = std::make_shared<bvOpRough>();
    job().AddMachineOp(rough);
    const DocumentSnapshot before = TakeSnapshot(doc());
    ScriptedCutoutDialog dialog;
    for (const std::string& uuid : {rough->GetUUID(), std::string("no-such-operation")})
        EXPECT_FALSE(RunCommandJson("cutout_toolpath", UuidArgs(uuid))) << uuid;
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(Running());
}

TEST_F(CutoutCommand, ANewCutoutRampsInAtThreeDegreesWhateverTheStoredDefaultsSay)
{
    // First use: the default tool and the cutout proposal for it.
    ScriptedCutoutDialog first([](CutoutValues& values) {
        // These changes are made after the opening values were recorded. They go into the stored
        // defaults on OK and are the starting point of the second run.
        values.tool = CutoutMill(9, 8.0);
        values.rampEntry = false;
        values.rampAngle = 20.0;
        values.climb = false;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
    const CutoutValues& fresh = first.shown.at(0);
    ASSERT_TRUE(fresh.tool);
    EXPECT_EQ(fresh.tool->GetToolNumber(), GetDefaultTool()->GetToolNumber());
    // The tool is taken from what the dialog showed, so the expected rates belong to that very
    // tool.
    const FeedsAndSpeeds freshProposal = CutoutProposal(fresh.tool);
    EXPECT_NEAR(fresh.feedrate, freshProposal.feedrate, 1e-9);
    EXPECT_NEAR(fresh.plungerate, freshProposal.plungerate, 1e-9);
    EXPECT_NEAR(fresh.stepdown, freshProposal.stepdown, 1e-9);
    // The proposal's speed is a floating-point number and loses its fraction in the form.
    EXPECT_EQ(fresh.rpm, static_cast<int>(freshProposal.rpm));
    EXPECT_TRUE(fresh.rampEntry);
    EXPECT_EQ(fresh.rampAngle, 3.0);
    EXPECT_TRUE(fresh.climb);
    // An empty result means that each check passed.
    EXPECT_FALSE(CheckCutoutValues(fresh)) << "opened with a value its own check refuses";
    // Starts as true, the opposite of what is expected, so the value has to come from the stored
    // defaults.
    bool storedEntry = true;
    ASSERT_TRUE(StoredDefaults("twoDFinishDefaults").Get("rampEntry").GetBool(storedEntry));
    EXPECT_FALSE(storedEntry);

    // The next one takes tool and direction from the stored defaults, the rates
    // from that tool's proposal, and still ramps at 3 degrees.
    ScriptedCutoutDialog next;
    ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
    const CutoutValues& opened = next.shown.at(0);
    ASSERT_TRUE(opened.tool);
    EXPECT_EQ(opened.tool->GetToolNumber(), 9);
    // The stored defaults say no ramp and 20 degrees, yet a new cutout opens with a ramp at 3.
    // Tool and direction are taken over, the ramp is not.
    EXPECT_TRUE(opened.rampEntry);
    EXPECT_EQ(opened.rampAngle, 3.0);
    EXPECT_FALSE(opened.climb);
    // The first dialog swapped the tool without touching the rates. The numbers expected here go
    // with tool 9, not with the default tool whose rates were in the form at that OK.
    EXPECT_NEAR(opened.feedrate, 900.0, 1e-6);
    EXPECT_NEAR(opened.plungerate, 250.0, 1e-6);
    EXPECT_NEAR(opened.stepdown, 1.2, 1e-6);
    EXPECT_EQ(opened.rpm, 14000);
    ASSERT_EQ(AllOps().size(), 2u);
    for (const auto& op : AllOps()) {
        EXPECT_TRUE(op->IsEnabled());
        // A new cutout takes its tolerance from the job.
        EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
    }
}

TEST_F(CutoutCommand, OkWritesTheDialogsValuesAndTheRampFollowsTheFeed)
{
    // The operation keeps its ramp angle within 1 to 89 degrees: 0.5 is stored as 1.0, 90.0 as
    // 89.0, and 12.5 stays. The scripted dialog returns angles that the form's own check would
    // refuse, which is how the outer two get this far.
    struct Case {
        double angle, storedAngle;
        bool rampEntry, climb;
    };
    for (const Case& c : {Case{0.5, 1.0, true, false}, Case{90.0, 89.0, false, true}, Case{12.5, 12.5, true, true}}) {
        SCOPED_TRACE(c.angle);
        // OnlyCutout expects a single operation, so the previous case's cutout has to go.
        job().ClearMachineOps();
        ScriptedCutoutDialog dialog([&](CutoutValues& values) {
            values.tool = CutoutMill(9, 8.0);
            values.stepdown = 2.5;
            values.feedrate = 1500.0;
            values.plungerate = 300.0;
            values.rpm = 16000;
            values.rampAngle = c.angle;
            values.rampEntry = c.rampEntry;
            values.climb = c.climb;
            return true;
        });
        ASSERT_TRUE(RunCommandJson("cutout_toolpath"));
        auto op = OnlyCutout();
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetTool()->GetToolNumber(), 9);
        EXPECT_NEAR(op->GetStepdown().GetMM(), 2.5, 1e-9);
        EXPECT_NEAR(op->GetFeedrate().GetMM(), 1500.0, 1e-9);
        EXPECT_NEAR(op->GetPlungeRate().GetMM(), 300.0, 1e-9);
        // The form has no ramp rate of its own; it is set to the feedrate.
        EXPECT_NEAR(op->GetRampRate().GetMM(), 1500.0, 1e-9);
        EXPECT_EQ(op->GetRPM(), 16000);  // after the tool, which brings 14000
        EXPECT_EQ(op->GetRampAngle(), c.storedAngle);
        EXPECT_EQ(op->GetRampEntry(), c.rampEntry);
        EXPECT_EQ(op->GetClimb(), c.climb);
        // A cutout accepted in the dialog ends up with arc fitting and full retracts both off.
        EXPECT_FALSE(op->GetEnableArcFit());
        EXPECT_FALSE(op->GetFullRetractsOnly());
        // The stored defaults must hold the limited angle as well. Starting from 0 means a value
        // that was not read cannot match.
        double stored = 0;
        ASSERT_TRUE(StoredDefaults("twoDFinishDefaults").Get("rampAngle").GetDouble(stored, true));
        EXPECT_EQ(stored, c.storedAngle);
    }
}

TEST_F(CutoutCommand, AnEditOpensOnItsOwnValuesAndOkForcesTheCutoutSettings)
{
    auto op = AddCutout();
    // Pins the starting tolerance, so that the later comparison with the job's tolerance speaks
    // about what OK wrote.
    ASSERT_NEAR(op->GetTolerance().GetMM(), 0.5, 1e-12);
    // One value changes and the others go through the form untouched, so the step down of 1.7 mm
    // must come back as it was.
    ScriptedCutoutDialog dialog([](CutoutValues& values) {
        values.feedrate = 1200.0;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("cutout_toolpath", UuidArgs(op->GetUUID())));
    const CutoutValues& opened = dialog.shown.at(0);
    EXPECT_EQ(opened.tool->GetToolNumber(), 7);
    EXPECT_NEAR(opened.feedrate, 900.0, 1e-9);
    EXPECT_NEAR(opened.stepdown, 1.7, 1e-9);
    // An edit shows the operation's own ramp settings; the fixed 3 degrees are for new cutouts.
    EXPECT_FALSE(opened.rampEntry);
    EXPECT_EQ(opened.rampAngle, 10.0);
    EXPECT_FALSE(opened.climb);

    EXPECT_EQ(AllOps().size(), 1u);
    EXPECT_NEAR(op->GetFeedrate().GetMM(), 1200.0, 1e-9);
    EXPECT_NEAR(op->GetRampRate().GetMM(), 1200.0, 1e-9);
    EXPECT_FALSE(op->GetEnableArcFit());
    EXPECT_FALSE(op->GetFullRetractsOnly());
    EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
    EXPECT_NEAR(op->GetStepdown().GetMM(), 1.7, 1e-9);
    // The changed operation is marked for recalculation. After a cancelled edit the mark stays
    // off, as the Cancel test checks.
    EXPECT_TRUE(op->NeedsCalculation());
}

TEST_F(CutoutCommand, InATwoSetupJobTheBottomCopyFollowsAnEditWithoutAnotherCopy)
{
    // Loads a job with two setups, where adding one cutout puts two operations into the list: the
    // cutout and its copy for the bottom.
    LoadBox(true);
    ASSERT_EQ(job().GetSetups().size(), 2u);
    auto op = AddCutout();
    ASSERT_EQ(AllOps().size(), 2u);
    ScriptedCutoutDialog dialog([](CutoutValues& values) {
        values.feedrate = 1200.0;
        return true;
    });
    // Edited twice, because a copy added by each edit would show as a growing list.
    for (int edit = 0; edit < 2; ++edit)
        ASSERT_TRUE(RunCommandJson("cutout_toolpath", UuidArgs(op->GetUUID())));
    const auto ops = AllOps();
    ASSERT_EQ(ops.size(), 2u);
    // The same object is still first, so the edit worked in place. The copy is a separate
    // operation in second position.
    EXPECT_EQ(ops[0], op);
    auto bottom = std::dynamic_pointer_cast<bvOp2D>(ops[1]);
    ASSERT_TRUE(bottom);
    EXPECT_NE(bottom, op);
    // The copy takes over the edited feedrate and also the ramp rate and arc setting that OK
    // forces.
    EXPECT_NEAR(bottom->GetFeedrate().GetMM(), 1200.0, 1e-9);
    EXPECT_NEAR(bottom->GetRampRate().GetMM(), 1200.0, 1e-9);
    EXPECT_FALSE(bottom->GetEnableArcFit());
}

TEST_F(CutoutCommand, CancelOfAnEditLeavesTheOperationExactlyAsItWas)
{
    auto op = AddCutout();
    const DocumentSnapshot before = TakeSnapshot(doc());
    // The values are changed and then the dialog is cancelled, so the test would notice if they
    // were written back.
    ScriptedCutoutDialog dialog([](CutoutValues& values) {
        values.feedrate = 1200.0;
        values.rampEntry = true;
        return false;
    });
    // A cancelled cutout returns false, unlike the contour command, which reports true once its
    // dialog has opened.
    EXPECT_FALSE(RunCommandJson("cutout_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_TRUE(op->GetEnableArcFit());
    EXPECT_TRUE(op->GetFullRetractsOnly());
    // The ramp rate of 77 differs from the feedrate on purpose: an accepted edit would have made
    // the two equal.
    EXPECT_NEAR(op->GetRampRate().GetMM(), 77.0, 1e-9);
    EXPECT_NEAR(op->GetTolerance().GetMM(), 0.5, 1e-12);
    EXPECT_FALSE(op->NeedsCalculation());
    // Cancel must not store the values as defaults for the next cutout either.
    EXPECT_FALSE(StoredDefaults("twoDFinishDefaults").IsObject());
    EXPECT_FALSE(Running());
}

TEST_F(CutoutCommand, CancelOfANewCutoutAddsNothing)
{
    ScriptedCutoutDialog dialog([](CutoutValues&) { return false; });
    EXPECT_FALSE(RunCommandJson("cutout_toolpath"));
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(AllOps().empty());
    EXPECT_FALSE(StoredDefaults("twoDFinishDefaults").IsObject());
}

TEST(CutoutChecks, TheFirstRefusedValueInTheDialogsOrderIsReported)
{
    // Makes a fresh set of values that passes the checks, so each case spells out only what it
    // breaks.
    const auto valid = [] {
        CutoutValues v;
        v.tool = CutoutMill(3, 6.0);
        v.rampAngle = 3.0;
        v.rampEntry = true;
        v.rpm = 10000;
        v.stepdown = 2.0;
        v.feedrate = 1000.0;
        v.plungerate = 300.0;
        return v;
    };
    constexpr double in = 25.4;
    // An empty field means the values must be accepted; the message is not compared then.
    struct Case {
        const char* what;
        std::function<void(CutoutValues&)> change;
        std::optional<CutoutField> field;
        std::wstring message;
    };
    // The limits themselves are allowed: angles of 1 and 89 pass while 0.5 and 90 are refused.
    // Where several values are wrong, the one reported comes first in the order angle, speed, step
    // down, feedrate.
    const Case cases[] = {
        {"all valid", [](CutoutValues&) {}, std::nullopt, L""},
        // The ramp the operation keeps, and no other (it would be changed unsaid).
        {"angle 1", [](CutoutValues& v) { v.rampAngle = 1.0; }, std::nullopt, L""},
        {"angle 89", [](CutoutValues& v) { v.rampAngle = 89.0; }, std::nullopt, L""},
        {"angle 0.5", [](CutoutValues& v) { v.rampAngle = 0.5; }, CutoutField::Angle,
         L"Angle must be between '1.0' and '89.0'"},
        {"angle 90", [](CutoutValues& v) { v.rampAngle = 90.0; }, CutoutField::Angle,
         L"Angle must be between '1.0' and '89.0'"},
        {"angle checked without a ramp",
         [](CutoutValues& v) {
             // The angle is checked even when the ramp is off.
             v.rampEntry = false;
             v.rampAngle = 91.0;
         },
         CutoutField::Angle, L"Angle must be between '1.0' and '89.0'"},
        {"rpm 99", [](CutoutValues& v) { v.rpm = 99; }, CutoutField::RPM, L"RPM must be between '100' and '100000'"},
        {"step down 0", [](CutoutValues& v) { v.stepdown = 0; }, CutoutField::Stepdown,
         L"Step Down must be between '0.001' and '50.000'"},
        {"step down 0.001", [](CutoutValues& v) { v.stepdown = 0.001; }, std::nullopt, L""},
        {"inch step down 0",
         [](CutoutValues& v) {
             v.displayMM = false;
             v.stepdown = 0;
         },
         CutoutField::Stepdown, L"Step Down must be between '0.0001' and '2.0000'"},
        {"inch step down 0.0001",
         [&](CutoutValues& v) {
             v.displayMM = false;
             // 0.0001 inch is 0.00254 mm. The lowest allowed inch value must pass despite being
             // converted to millimetres and compared in inches.
             v.stepdown = 0.0001 * in;
         },
         std::nullopt, L""},
        {"feed 0.5 mm", [](CutoutValues& v) { v.feedrate = 0.5; }, CutoutField::Feedrate,
         L"Feedrate must be between '1.000' and '10000.000'"},
        {"inch feed 0.1",
         [&](CutoutValues& v) {
             v.displayMM = false;
             // 0.1 inch is 2.54 mm and sits exactly on the inch limit, so it has to be accepted.
             v.feedrate = 0.1 * in;
         },
         std::nullopt, L""},
        {"inch feed 0.09",
         [&](CutoutValues& v) {
             v.displayMM = false;
             // 0.09 inch is 2.286 mm, which the millimetre limit of 1.000 would allow. It is
             // refused because the limits follow the display unit.
             v.feedrate = 0.09 * in;
         },
         CutoutField::Feedrate, L"Feedrate must be between '0.1000' and '1000.0000'"},
        {"plunge below 0", [](CutoutValues& v) { v.plungerate = -0.001; }, CutoutField::PlungeRate,
         L"Plunge Rate must be between '0.000' and '10000.000'"},
        {"inch plunge 0.1",
         [&](CutoutValues& v) {
             v.displayMM = false;
             v.plungerate = 0.1 * in;
         },
         std::nullopt, L""},
        {"no tool", [](CutoutValues& v) { v.tool.reset(); }, CutoutField::Tool, L"No tool selected"},
        {"angle before rpm",
         [](CutoutValues& v) {
             v.rampAngle = 0;
             v.rpm = 0;
             v.feedrate = 0;
         },
         CutoutField::Angle, L"Angle must be between '1.0' and '89.0'"},
        {"rpm before step down",
         [](CutoutValues& v) {
             v.rpm = 0;
             v.stepdown = 0;
         },
         CutoutField::RPM, L"RPM must be between '100' and '100000'"},
        {"step down before feed",
         [](CutoutValues& v) {
             // This time the upper limit of 50 is exceeded, and the step down is reported although
             // the feedrate of 0 is wrong too.
             v.stepdown = 60;
             v.feedrate = 0;
         },
         CutoutField::Stepdown, L"Step Down must be between '0.001' and '50.000'"},
        {"feed before plunge",
         [](CutoutValues& v) {
             v.feedrate = 20000;
             v.plungerate = 0;
         },
         CutoutField::Feedrate, L"Feedrate must be between '1.000' and '10000.000'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutoutValues values = valid();
        c.change(values);
        const auto problem = CheckCutoutValues(values);
        // Stops at a mismatch, so past the check below both the problem and the expected field are
        // known to exist.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (!problem)
            continue;
        // The problem carries its field as a plain integer, hence the cast.
        EXPECT_EQ(problem->field, static_cast<int>(*c.field));
        EXPECT_EQ(problem->message, c.message);
    }
}

TEST(CutoutToolButton, TheProposalReplacesRatesSpeedAndDepthOnly)
{
    // Each value starts out different from the proposal's, so a rate that was not replaced would
    // show.
    CutoutValues values;
    values.tool = CutoutMill(3, 6.0);
    values.stepdown = 4.0;
    values.feedrate = 111.0;
    values.plungerate = 22.0;
    values.rpm = 9000;
    values.rampAngle = 7.5;
    values.rampEntry = false;
    values.climb = false;
    values.displayMM = false;
    FeedsAndSpeeds proposal;
    proposal.stepdown = 1.5;
    proposal.feedrate = 800.0;
    proposal.plungerate = 200.0;
    // The fraction is cut off and not rounded: 12345.9 becomes 12345.
    proposal.rpm = 12345.9;
    proposal.stepover = 3.0;
    auto picked = CutoutMill(11, 10.0);
    TakeCutoutTool(values, picked, proposal);
    // Compares pointers, so the values must hold the picked tool itself and not an equal one.
    EXPECT_EQ(values.tool, picked);
    EXPECT_EQ(values.stepdown, 1.5);
    EXPECT_EQ(values.feedrate, 800.0);
    EXPECT_EQ(values.plungerate, 200.0);
    EXPECT_EQ(values.rpm, 12345);
    // The ramp, the direction and the display unit are the user's choices and do not depend on the
    // tool, so they survive a change of tool.
    EXPECT_EQ(values.rampAngle, 7.5);
    EXPECT_FALSE(values.rampEntry);
    EXPECT_FALSE(values.climb);
    EXPECT_FALSE(values.displayMM);
}

}  // namespace
