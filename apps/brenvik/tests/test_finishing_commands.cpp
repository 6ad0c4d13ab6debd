// The 3-D and parallel finishing commands run by name: the shared create-and-edit
// flow, the values their dialogs open with and what OK and Cancel leave behind.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "Command.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "operation_command_support.h"

namespace {

constexpr double kDefaultToolMM = 3.175;  // the default tool's diameter, 1/8 in

// The tests run the commands by name with scripted dialogs in place of the real ones. A scripted
// dialog records in "shown" the values it was opened with. Its callback may change them and
// returns true for OK or false for Cancel; without a callback it confirms what it was given.
class FinishingCommands : public OperationCommandTest {
protected:
    // A finishing operation placed in the job as the command would leave it.
    std::shared_ptr<bvOpFinish> AddFinish(std::shared_ptr<CTool> tool, double stepoverMM)
    {
        auto op = std::make_shared<bvOpFinish>();
        op->SetTool(tool);
        op->SetStepover(Dimension::FromMM(stepoverMM));
        // Finish type 3 and direction 2 differ from the zeros that OK writes, so a test can tell
        // whether an edit was saved or dropped.
        op->SetFinishType(3);
        op->SetDirection(2);
        op->SetTolerance(Dimension::FromMM(0.5));
        job().AddMachineOp(op);
        // Set again now that the job holds the operation, so the 0.5 stands whatever adding it did
        // to the tolerance.
        op->SetTolerance(Dimension::FromMM(0.5));
        // Comes last, so that no setter above can leave the operation waiting for a calculation.
        // Tests that expect an untouched operation rely on it.
        op->MarkCalculated();
        return op;
    }
    static std::shared_ptr<CTool> Mill(int number, double diameterMM)
    {
        // MakeEndMill takes inches: a diameter of 6 mm goes in as about 0.2362.
        auto tool = MakeEndMill(number, diameterMM / 25.4, 0.5, 0.25, 2.0, 2);
        tool->SetAutomaticParameters(false);
        return tool;
    }
};

TEST_F(FinishingCommands, WithoutAModelBothCommandsWarnAndNeverRun)
{
    doc().SetGeometry(nullptr);
    ScriptedFinishDialog finish;
    ScriptedParallelDialog parallel;
    // Both ways in are tried, creating and editing. The UUID belongs to no operation, which alone
    // would be refused without a message, so the warning shows that the model is checked first.
    for (const char* name : {"finishing3d_toolpath", "parallel_finish_toolpath"})
        for (const char* args : {"", R"({"UUID": "1234567890"})"}) {
            SCOPED_TRACE(std::string(name) + " " + args);
            // Emptied for each run, so that a size of 1 means this run warned exactly once.
            platform().shown.clear();
            EXPECT_FALSE(RunCommandJson(name, args));
            ASSERT_EQ(platform().shown.size(), 1u);
            EXPECT_EQ(platform().shown[0].message, L"No file loaded");
            EXPECT_EQ(platform().shown[0].title, L"Warning");
            EXPECT_FALSE(CBrenvik::GetInstance().FindCommand(name)->IsRunning());
        }
    EXPECT_TRUE(finish.shown.empty());
    EXPECT_TRUE(parallel.shown.empty());
    EXPECT_TRUE(AllOps().empty());
}

TEST_F(FinishingCommands, ArgumentsWithoutAUsableUuidCreate)
{
    // A missing, non-string or empty UUID means "create". A non-empty one that matches nothing is
    // refused instead, as a later test checks.
    for (const char* args : {"", "{}", R"({"UUID": 5})", R"({"UUID": ""})"}) {
        SCOPED_TRACE(args);
        // Without this the operations of earlier rounds would add up and the size check would
        // fail.
        job().ClearMachineOps();
        ScriptedFinishDialog dialog;
        EXPECT_TRUE(RunCommandJson("finishing3d_toolpath", args));
        EXPECT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(AllOps().size(), 1u);
    }
}

TEST_F(FinishingCommands, ANewOperationTakesTheStoredValuesThenTheProposal)
{
    // What the last confirmed operation left: a renamed one with its own angle.
    bvOpFinish last;
    last.SetDescription(L"Walls");
    last.SetMaxAngle(30.0);
    last.SetDontMachineTop(true);
    // Neither the disabled state nor the UUID below may carry over. A new operation starts
    // enabled, and a reused UUID would make two operations answer to the same edit or delete.
    last.SetEnabled(false);
    last.SetUUID("stored-uuid-0001");
    // With no stored tool the command has to fall back on the default one, number 102, whose
    // proposal then sets the stepover.
    last.SetTool(nullptr);
    CBrenvik::GetPrefs().SetModified()["compositeFinishDefaults"] = last.ToJSON();

    ScriptedFinishDialog dialog;
    ASSERT_TRUE(RunCommandJson("finishing3d_toolpath", "{}"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const FinishValues& shown = dialog.shown[0];
    ASSERT_TRUE(shown.tool);
    EXPECT_EQ(shown.tool->GetToolNumber(), 102);
    EXPECT_NEAR(shown.stepoverPercent, 20.0, 1e-9);  // the finishing proposal: a fifth of the diameter
    EXPECT_EQ(shown.maxAngle, 30.0);
    EXPECT_TRUE(shown.dontMachineTop);
    EXPECT_TRUE(shown.displayMM);
    EXPECT_FALSE(CheckFinishValues(shown)) << "opened with a value its own check refuses";

    ASSERT_EQ(AllOps().size(), 1u);
    auto op = std::dynamic_pointer_cast<bvOpFinish>(AllOps()[0]);
    ASSERT_TRUE(op);
    EXPECT_NE(op->GetUUID(), "stored-uuid-0001");
    EXPECT_EQ(op->GetDescription(), L"Walls");
    EXPECT_TRUE(op->IsEnabled());
    // The dialog's 20 % is saved as a length: 3.175 x 0.2 = 0.635 mm.
    EXPECT_NEAR(op->GetStepover().GetMM(), kDefaultToolMM * 0.2, 1e-9);
    EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
    EXPECT_TRUE(op->NeedsCalculation());

    // OK writes the confirmed operation back as the new defaults, so the stored UUID is now that
    // of the operation just made.
    std::string uuid;
    StoredDefaults("compositeFinishDefaults").Get("uuid").GetString(uuid);
    EXPECT_EQ(uuid, op->GetUUID());
}

TEST_F(FinishingCommands, CancelDropsANewOperationAndStoresNothing)
{
    ScriptedFinishDialog dialog([](FinishValues&) { return false; });
    const DocumentSnapshot before = TakeSnapshot(doc());
    EXPECT_FALSE(RunCommandJson("finishing3d_toolpath"));
    // The snapshot has to match although the command needed an operation to fill the dialog from;
    // a cancelled one must leave no trace in the job.
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(StoredDefaults("compositeFinishDefaults").IsDefined());
}

TEST_F(FinishingCommands, CancelOfAnEditLeavesTheOperationAsItWas)
{
    auto op = AddFinish(Mill(7, 6.0), 1.2);
    const DocumentSnapshot before = TakeSnapshot(doc());
    ScriptedFinishDialog dialog([](FinishValues& values) {
        // Changed before the Cancel, to show that the dialog works on values of its own and not on
        // the operation.
        values.feedrate = 999;
        return false;
    });
    EXPECT_FALSE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_EQ(op->GetFinishType(), 3);
    EXPECT_EQ(op->GetDirection(), 2);
    EXPECT_FALSE(op->NeedsCalculation());
}

TEST_F(FinishingCommands, EditOpensWithoutAProposalAndOkForcesTheFixedValues)
{
    auto op = AddFinish(Mill(7, 6.0), 12.0);  // a stepover above the diameter
    // Values no proposal is likely to hit by chance. The dialog must open with exactly these,
    // since an edit shows what the operation has.
    op->SetFeedrate(Dimension::FromMM(321.0));
    op->SetRPM(12345);
    ScriptedFinishDialog dialog;
    ASSERT_TRUE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].feedrate, 321.0);
    EXPECT_EQ(dialog.shown[0].rpm, 12345);  // the tool's own speed does not replace the dialog's
    EXPECT_EQ(dialog.shown[0].stepoverPercent, 100.0);
    // 12 mm on a 6 mm tool would be 200 %. The dialog opens at its upper limit of 100 %, and OK
    // saves that as 6 mm, so confirming without a change can still alter the operation.
    EXPECT_NEAR(op->GetStepover().GetMM(), 6.0, 1e-9);
    EXPECT_EQ(op->GetRPM(), 12345);
    // AddFinish set these to 3 and 2; OK writes 0 over both.
    EXPECT_EQ(op->GetFinishType(), 0);
    EXPECT_EQ(op->GetDirection(), 0);
    EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
    EXPECT_EQ(AllOps().size(), 1u);
}

TEST_F(FinishingCommands, TheStepoverFollowsTheDialogsToolAtAnUnchangedPercentage)
{
    auto op = AddFinish(Mill(7, 6.0), 0.01);  // below 1 % opens at 1 %
    ScriptedFinishDialog dialog([](FinishValues& values) {
        EXPECT_EQ(values.stepoverPercent, 1.0);
        values.stepoverPercent = 25.0;
        // A half-inch mill, 12.7 mm across. The percentage applies to the tool confirmed in the
        // dialog, giving 3.175 mm; the old 6 mm tool would have given 1.5.
        values.tool = MakeEndMill(9, 0.5, 1.0, 0.5, 2.0, 2);
        return true;
    });
    ASSERT_TRUE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(op->GetTool()->GetToolNumber(), 9);
    EXPECT_NEAR(op->GetStepover().GetMM(), 12.7 * 0.25, 1e-9);
}

TEST_F(FinishingCommands, AUuidOfAnotherKindOrOfNoOperationChangesNothing)
{
    // This UUID does exist in the job but belongs to a parallel finish, so the command has to
    // check the kind of operation as well as find it.
    auto parallel = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(parallel);
    const DocumentSnapshot before = TakeSnapshot(doc());
    ScriptedFinishDialog dialog;
    for (const std::string& uuid : {parallel->GetUUID(), std::string("no-such-operation")}) {
        EXPECT_FALSE(RunCommandJson("finishing3d_toolpath", UuidArgs(uuid)));
    }
    // Refused with neither dialog nor message, unlike a run without a model, which warns.
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(TakeSnapshot(doc()), before);
}

TEST_F(FinishingCommands, TwoSetupsHoldOneCopyEachThroughCreateEditAndDelete)
{
    // Loads the box so that the job has two setups. Each gets its own copy of the operation, and
    // the shared UUID is what ties the copies together.
    LoadBox(true);
    ASSERT_EQ(job().GetSetups().size(), 2u);
    {
        ScriptedFinishDialog dialog;
        ASSERT_TRUE(RunCommandJson("finishing3d_toolpath"));
    }
    const std::string uuid = job().GetSetups()[0]->GetOps().at(0)->GetUUID();
    // Edited twice, with feeds of 500 and then 501. The second round would fail if the first had
    // given a copy a new UUID or reached only one setup.
    for (int edit = 0; edit < 2; ++edit) {
        ScriptedFinishDialog dialog([edit](FinishValues& values) {
            values.feedrate = 500.0 + edit;
            return true;
        });
        ASSERT_TRUE(RunCommandJson("finishing3d_toolpath", UuidArgs(uuid)));
        for (const auto& setup : job().GetSetups()) {
            ASSERT_EQ(setup->GetOps().size(), 1u);
            EXPECT_EQ(setup->GetOps()[0]->GetUUID(), uuid);
            EXPECT_EQ(setup->GetOps()[0]->GetFeedrate().GetMM(), 500.0 + edit);
        }
    }
    // Queues the yes to the question the delete command asks.
    platform().answers.push_back(true);
    ASSERT_TRUE(RunCommandJson("DeleteToolpath", UuidArgs(uuid)));
    EXPECT_TRUE(AllOps().empty());
}

TEST_F(FinishingCommands, AnExceptionEndsTheCommandAndLaterRunsAreAccepted)
{
    {
        // The exception comes from inside the open dialog, when the command is already marked as
        // running. That mark has to be cleared on this way out too, or later runs would be turned
        // away.
        ScriptedFinishDialog failing([](FinishValues&) -> bool { throw std::runtime_error("dialog failed"); });
        EXPECT_FALSE(RunCommandJson("finishing3d_toolpath"));
    }
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("finishing3d_toolpath")->IsRunning());
    ScriptedFinishDialog dialog;
    EXPECT_TRUE(RunCommandJson("finishing3d_toolpath"));
}

// Stored defaults are the user's file: a value the dialog would refuse must not reach it.
TEST_F(FinishingCommands, HostileStoredDefaultsGiveASoundNewOperation)
{
    // Starts from a well-formed operation and then spoils single values, each in its own way: a
    // zero length, text in place of a number, NaN, an angle past the limit and a tool without a
    // diameter. The stepover percentage is relative to that diameter, so the tool can't be kept
    // either.
    bvOpFinish stored;
    json_value value = stored.ToJSON();
    value["stepover"] = json_value::Double(0.0);
    value["feedrate"] = json_value::String("fast");
    value["plungerate"] = json_value::Double(std::numeric_limits<double>::quiet_NaN());
    value["maxAngle"] = json_value::Double(400.0);
    auto broken = MakeEndMill(5, 0.0, 0.5, 0.125, 1.0, 2);
    value["tool"] = broken->ToJSON();
    CBrenvik::GetPrefs().SetModified()["compositeFinishDefaults"] = value;

    ScriptedFinishDialog dialog;
    ASSERT_TRUE(RunCommandJson("finishing3d_toolpath"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].tool->GetToolNumber(), 102);
    // The dialog's own check is the measure: whatever replaced the spoiled values must be
    // something the user could confirm as it stands.
    const auto problem = CheckFinishValues(dialog.shown[0]);
    EXPECT_FALSE(problem) << (problem ? ToUtf8(problem->message) : "");
}

TEST(FinishChecks, EachFieldIsRefusedWithItsLimitsInTheInterfaceUnit)
{
    FinishValues good;
    good.tool = GetDefaultTool();
    good.feedrate = 500;
    good.plungerate = 200;
    good.rpm = 18000;
    good.stepoverPercent = 20;
    good.stepdown = 1;
    good.maxAngle = 45;
    struct Case {
        const char* what;
        std::function<void(FinishValues&)> change;
        bool displayMM;
        std::wstring message;
    };
    // The values stay in millimetres whatever the interface shows, and each unit has its own
    // limits. A feed of 0.09 in is 2.286 mm, enough for the metric minimum of 1 but under the 0.1
    // in one. Two cases spoil two fields at once and fix the order of the checks: tool before
    // feed, feed before angle.
    const Case cases[] = {
        {"no tool", [](FinishValues& v) { v.tool = nullptr; v.feedrate = 0; }, true, L"No tool selected"},
        {"feed", [](FinishValues& v) { v.feedrate = 0.5; }, true, L"Feedrate must be between '1.000' and '10000.000'"},
        {"feed in", [](FinishValues& v) { v.feedrate = 0.09 * 25.4; }, false,
         L"Feedrate must be between '0.1000' and '1000.0000'"},
        {"plunge below zero", [](FinishValues& v) { v.plungerate = -0.5; }, true,
         L"Plunge Rate must be between '0.000' and '10000.000'"},
        {"rpm", [](FinishValues& v) { v.rpm = 99; }, true, L"RPM must be between '100' and '100000'"},
        {"stepover", [](FinishValues& v) { v.stepoverPercent = 100.5; }, true,
         L"Stepover must be between '1.0' and '100.0'"},
        {"zero step-down", [](FinishValues& v) { v.stepdown = 0; }, true,
         L"Depth per Pass must be between '0.001' and '50.000'"},
        {"zero step-down in", [](FinishValues& v) { v.stepdown = 0; }, false,
         L"Depth per Pass must be between '0.0001' and '2.0000'"},
        {"angle", [](FinishValues& v) { v.maxAngle = 89.5; }, true,
         L"Threshold Angle must be between '1.0' and '89.0'"},
        {"first failure wins", [](FinishValues& v) { v.feedrate = 0; v.maxAngle = 0; }, true,
         L"Feedrate must be between '1.000' and '10000.000'"},
    };
    // The base values must pass, or a refusal below could not be put down to the one field that
    // was changed.
    EXPECT_FALSE(CheckFinishValues(good));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so that no case inherits the spoiled field of the one before.
        FinishValues values = good;
        values.displayMM = c.displayMM;
        c.change(values);
        const auto problem = CheckFinishValues(values);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->message, c.message);
    }
}

TEST(FinishChecks, ThePickedToolTakesTheProposalButKeepsAngleAndTop)
{
    FinishValues values;
    // These two describe the job to be done rather than the tool, so picking another tool must not
    // reset them.
    values.maxAngle = 33;
    values.dontMachineTop = true;
    FeedsAndSpeeds proposal;
    proposal.feedrate = 800;
    proposal.plungerate = 300;
    // The fraction is cut off, not rounded: 16000.9 becomes 16000.
    proposal.rpm = 16000.9;
    proposal.stepdown = 0.7;
    // 0.635 mm on a 3.175 mm tool, which the dialog has to show as 20 %.
    proposal.stepover = 0.2 * kDefaultToolMM;
    TakeFinishTool(values, GetDefaultTool(), proposal);
    EXPECT_EQ(values.rpm, 16000);
    EXPECT_EQ(values.feedrate, 800);
    EXPECT_EQ(values.stepdown, 0.7);
    EXPECT_NEAR(values.stepoverPercent, 20.0, 1e-9);
    EXPECT_EQ(values.maxAngle, 33);
    EXPECT_TRUE(values.dontMachineTop);
}

// Adds nothing to the base; it gives the parallel finishing tests a suite name of their own.
class ParallelCommand : public OperationCommandTest {};

TEST_F(ParallelCommand, ANewOperationOpensOnTheClearingProposalWithTheAngleUnset)
{
    ScriptedParallelDialog dialog;
    ASSERT_TRUE(RunCommandJson("parallel_finish_toolpath"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const ParallelValues& shown = dialog.shown[0];
    // Half the diameter, where the 3-D finishing command opens at a fifth.
    EXPECT_NEAR(shown.stepoverPercent, 50.0, 1e-9);
    // -1 stands for an angle that was never set. It passes the check below only because the angle
    // limit is off.
    EXPECT_EQ(shown.maxAngle, -1.0);
    EXPECT_FALSE(shown.limitSurfaceAngle);
    EXPECT_TRUE(shown.directionZero);
    EXPECT_FALSE(CheckParallelValues(shown));

    // The tool button offers the finishing proposal instead.
    ParallelValues picked = shown;
    FeedsAndSpeeds proposal;
    proposal.feedrate = 700;
    proposal.plungerate = 200;
    proposal.rpm = 15000;
    proposal.stepover = 0.2 * kDefaultToolMM;
    TakeParallelTool(picked, GetDefaultTool(), proposal);
    EXPECT_NEAR(picked.stepoverPercent, 20.0, 1e-9);
    EXPECT_EQ(picked.maxAngle, -1.0);
    EXPECT_TRUE(StoredDefaults("parallelFinishDefaults").IsObject());
}

TEST_F(ParallelCommand, DirectionTwoOpensAsOneAndIsSavedAsOne)
{
    // The dialog knows the direction only as zero or not zero. A stored 2 therefore opens as "not
    // zero", and OK writes 1, even if the user touched nothing.
    auto op = std::make_shared<bvOpParallelFinish>();
    op->SetDirection(2);
    job().AddMachineOp(op);
    ScriptedParallelDialog dialog;
    ASSERT_TRUE(RunCommandJson("parallel_finish_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_FALSE(dialog.shown.at(0).directionZero);
    EXPECT_EQ(op->GetDirection(), 1);
}

TEST(ParallelChecks, TheAngleIsCheckedOnlyWhileTheLimitIsOn)
{
    ParallelValues values;
    values.tool = GetDefaultTool();
    values.feedrate = 500;
    values.plungerate = 200;
    values.rpm = 18000;
    values.stepoverPercent = 20;
    values.maxAngle = -1;
    EXPECT_FALSE(CheckParallelValues(values));
    // The operation keeps the angle while the limit is off: it is still a number.
    for (double none : {std::nan(""), HUGE_VAL}) {
        // NaN and infinity are refused although the limit is off, while -1 passed just above.
        values.maxAngle = none;
        ASSERT_TRUE(CheckParallelValues(values)) << none;
        EXPECT_EQ(CheckParallelValues(values)->message, L"Angle must be between '0.1' and '89.0'");
    }
    values.maxAngle = -1;
    // The same -1 that was accepted before is now out of range, because the limit is on.
    values.limitSurfaceAngle = true;
    ASSERT_TRUE(CheckParallelValues(values));
    EXPECT_EQ(CheckParallelValues(values)->message, L"Angle must be between '0.1' and '89.0'");
    // Both ends of the range are themselves allowed.
    for (double accepted : {0.1, 89.0}) {
        values.maxAngle = accepted;
        EXPECT_FALSE(CheckParallelValues(values)) << accepted;
    }
    // Zero is a valid plunge rate, and the range includes it; only values below it are refused.
    values.plungerate = 0;  // fed at the feed rate
    EXPECT_FALSE(CheckParallelValues(values));
    values.plungerate = -1;
    ASSERT_TRUE(CheckParallelValues(values));
    EXPECT_EQ(CheckParallelValues(values)->message, L"Plunge Rate must be between '0.000' and '10000.000'");
}

}  // namespace
