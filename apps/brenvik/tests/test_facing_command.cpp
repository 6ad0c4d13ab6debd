// The facing command run by name with a scripted dialog: what a new operation
// opens with, how the dialog is asked for, what OK and Cancel leave, and how an
// edit reaches the setups of a two-setup job.

#include <gtest/gtest.h>

#include <string>

#include "Command.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "commands/CMDFacingToolpath.h"
#include "commands/OperationDialogKit.h"
#include "operation_command_support.h"

namespace {

using ScriptedFacingDialog = ScriptedDialog<FacingRequest, SetDialogScript<FacingRequest>>;

// A 6 mm end mill whose own cutting data is its proposal.
std::shared_ptr<CTool> OwnDataMill()
{
    // The diameter goes in as inches: 6.0 / 25.4 is about 0.2362.
    auto tool = MakeEndMill(21, 6.0 / 25.4, 0.75, 0.25, 2.0, 2);
    // With automatic parameters off, the proposal is the data set below instead of a computed one.
    // The tests that expect 800, 200 and 12345 rest on this.
    tool->SetAutomaticParameters(false);
    tool->SetStepover(Dimension::FromMM(2.5));
    tool->SetDepthPerPass(Dimension::FromMM(1.25));
    tool->SetFeedrate(Dimension::FromMM(800));
    tool->SetPlungerate(Dimension::FromMM(200));
    tool->SetRPM(12345);
    return tool;
}

// Keeps the job's tolerance across each test, because several tests change it on the job. The
// stored defaults live under the "faceDefaults" preference, which the helpers write and read
// directly, so a test can prepare or check them without going through the command.
class FacingCommand : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        jobTolerance = job().GetTolerance();
    }
    void TearDown() override
    {
        // Put back before the base tears down, the reverse of the order in SetUp.
        job().SetTolerance(jobTolerance);
        OperationCommandTest::TearDown();
    }

    // A facing operation in the job with a tolerance of its own, calculated.
    std::shared_ptr<bvOpFace> AddFace()
    {
        auto op = std::make_shared<bvOpFace>();
        job().AddMachineOp(op);
        op->SetTolerance(Dimension::FromMM(0.5));
        // Marked last, after the add and the tolerance change, so that a later NeedsCalculation()
        // tells what the command did and not what this helper did.
        op->MarkCalculated();
        return op;
    }
    static void StoreDefaults(const json_value& value)
    {
        CBrenvik::GetPrefs().SetModified()["faceDefaults"] = value;
    }
    static double StoredNumber(const char* key)
    {
        // Starts from -1, a value no test here expects, so a read that leaves it untouched fails
        // the comparison.
        double value = -1;
        StoredDefaults("faceDefaults").Get(key).GetDouble(value);
        return value;
    }
    static bool Running() { return CBrenvik::GetInstance().FindCommand("facing_toolpath")->IsRunning(); }

    double jobTolerance = 0;
};

// Covers both ways in, a new operation and an edit. The uuid "any" belongs to no operation, yet
// the warning still comes, so the model is checked before the uuid matters: with a model loaded,
// an unknown uuid ends without a message.
TEST_F(FacingCommand, WithoutAModelItWarnsAndNeverRuns)
{
    doc().SetGeometry(nullptr);
    ScriptedFacingDialog dialog;
    for (const std::string args : {std::string("{}"), UuidArgs("any")}) {
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson("facing_toolpath", args));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"No file loaded");
        EXPECT_EQ(platform().shown[0].title, L"Warning");
    }
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_FALSE(Running());
}

TEST_F(FacingCommand, ANewOperationTakesTheProposalForItsToolAndTheStoredDepths)
{
    bvOpFace stored;
    stored.SetTool(OwnDataMill());
    // Starting from the current parameters keeps the tool set just above. The cutting values
    // differ on purpose from the tool's own, such as feedrate 111 against 800 and stepdown 4.5
    // against 1.25, so the checks show which source won. Entry angle, extra distance and maximum
    // depth have no counterpart in the tool and must come from the stored operation.
    stored.SetParameters([&] {
        bvOpFace::Parameters p = stored.GetParameters();
        p.feedrate = 111;
        p.plungerate = 22;
        p.rpm = 3333;
        p.stepover = 7.5;
        p.stepdown = 4.5;
        p.entryAngle = 12;
        p.extraDistance = 4.5;
        p.maxDepth = 3.25;
        return p;
    }());
    StoreDefaults(stored.ToJSON());
    // Inches affect the display flag alone: the settings handed to the dialog are still
    // millimetres, so the stepover is expected as 2.5.
    prefs.SetBool("DisplayMM", false);
    job().SetTolerance(0.0002);

    ScriptedFacingDialog dialog([](FacingRequest&) { return false; });
    // The script returns false, which is Cancel, so the run fails although the dialog opened and
    // its request was recorded.
    EXPECT_FALSE(RunCommandJson("facing_toolpath"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const FacingRequest& shown = dialog.shown[0];
    EXPECT_EQ(shown.windowId, 11000);
    EXPECT_EQ(shown.title, L"Facing Toolpath");
    EXPECT_EQ(shown.width, 400);
    EXPECT_EQ(shown.height, 300);
    EXPECT_FALSE(shown.displayMM);
    ASSERT_TRUE(shown.settings.tool);
    EXPECT_EQ(shown.settings.tool->GetToolNumber(), 21);
    EXPECT_DOUBLE_EQ(shown.settings.feedrate, 800);
    EXPECT_DOUBLE_EQ(shown.settings.plungerate, 200);
    EXPECT_EQ(shown.settings.rpm, 12345);
    EXPECT_DOUBLE_EQ(shown.settings.stepover, 2.5);
    EXPECT_DOUBLE_EQ(shown.settings.stepdown, 1.25);
    EXPECT_DOUBLE_EQ(shown.settings.entryAngle, 12);
    EXPECT_DOUBLE_EQ(shown.settings.extraDistance, 4.5);
    EXPECT_DOUBLE_EQ(shown.settings.maxDepth, 3.25);
    // The job's tolerance is below what an operation may take.
    EXPECT_DOUBLE_EQ(shown.settings.tolerance, 0.001);
    EXPECT_TRUE(AllOps().empty());
    EXPECT_FALSE(Running());
}

TEST_F(FacingCommand, AMissingOrInvalidStoredToolIsReplacedByTheDefaultTool)
{
    // Worked out here for the default tool with the same machine and material, so the test holds
    // no fixed feeds that a change of either would break.
    const FeedsAndSpeeds expected = FeedsSpeedsForClearing(CBrenvik::GetInstance().GetCurrentMachine(),
                                                           doc().GetMaterial(), GetDefaultTool(), false);
    struct Case {
        const char* what;
        std::shared_ptr<CTool> tool;  // null: no "tool" stored
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"zero diameter", MakeEndMill(5, 0.0, 0.5, 0.125, 1.0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json_value value = bvOpFace().ToJSON();
        // Removed in both cases and put back just for the one that has a tool, so "missing" really
        // has no such member.
        value.RemoveMember("tool");
        if (c.tool)
            value["tool"] = c.tool->ToJSON();
        // A depth apart from the tool shows that replacing a bad tool keeps the rest of the stored
        // defaults.
        value["maxDepth"] = json_value::Double(1.5);
        StoreDefaults(value);
        ScriptedFacingDialog dialog([](FacingRequest&) { return false; });
        EXPECT_FALSE(RunCommandJson("facing_toolpath"));
        ASSERT_EQ(dialog.shown.size(), 1u);
        const bvOpFace::Parameters& shown = dialog.shown[0].settings;
        ASSERT_TRUE(shown.tool);
        EXPECT_TRUE(shown.tool->IsValid());
        EXPECT_EQ(shown.tool->GetToolNumber(), GetDefaultTool()->GetToolNumber());
        EXPECT_DOUBLE_EQ(shown.feedrate, expected.feedrate);
        EXPECT_DOUBLE_EQ(shown.plungerate, expected.plungerate);
        EXPECT_EQ(shown.rpm, static_cast<int>(expected.rpm));
        EXPECT_DOUBLE_EQ(shown.stepover, expected.stepover);
        EXPECT_DOUBLE_EQ(shown.stepdown, expected.stepdown);
        EXPECT_DOUBLE_EQ(shown.maxDepth, 1.5);
    }
}

TEST_F(FacingCommand, OkStoresTheDefaultsAndHandsTheNewOperationToTheJob)
{
    // The script plays the user: it changes the request in place and returns true for OK. The tool
    // chosen here carries 12345 rpm, but the operation must end with 9000, so a confirmed value is
    // not overwritten by the new tool's proposal.
    ScriptedFacingDialog dialog([](FacingRequest& request) {
        request.settings.rpm = 9000;
        request.settings.maxDepth = 4.0;
        request.settings.extraDistance = 2.0;
        request.settings.tool = OwnDataMill();
        return true;
    });
    ASSERT_TRUE(RunCommandJson("facing_toolpath"));
    ASSERT_EQ(AllOps().size(), 1u);
    auto op = std::dynamic_pointer_cast<bvOpFace>(AllOps()[0]);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->IsEnabled());
    EXPECT_TRUE(op->NeedsCalculation());
    const bvOpFace::Parameters p = op->GetParameters();
    EXPECT_EQ(p.rpm, 9000);
    EXPECT_EQ(p.maxDepth, 4.0);
    EXPECT_EQ(p.extraDistance, 2.0);
    ASSERT_TRUE(p.tool);
    EXPECT_EQ(p.tool->GetToolNumber(), 21);
    EXPECT_NEAR(p.tolerance, job().GetTolerance(), 1e-12);
    EXPECT_EQ(StoredNumber("maxDepth"), 4.0);
    EXPECT_EQ(StoredNumber("extraDistance"), 2.0);
    EXPECT_FALSE(Running());

    // The next one opens on what was confirmed, under a fresh uuid.
    ScriptedFacingDialog next([](FacingRequest&) { return false; });
    // This request reaches the newer script although the first is still in scope. Being cancelled,
    // it leaves the job with one operation.
    EXPECT_FALSE(RunCommandJson("facing_toolpath"));
    EXPECT_EQ(next.shown.at(0).settings.maxDepth, 4.0);
    EXPECT_EQ(AllOps().size(), 1u);
}

TEST_F(FacingCommand, AnEditIsMadeInPlaceWithTheJobTolerance)
{
    auto face = AddFace();
    job().SetTolerance(0.04);
    // Set again after the job's tolerance, then marked calculated, so the edit starts from 0.5
    // against 0.04 whatever the job's setter does to its operations.
    face->SetTolerance(Dimension::FromMM(0.5));
    face->MarkCalculated();
    ScriptedFacingDialog dialog([](FacingRequest& request) {
        request.settings.feedrate = 640;
        request.settings.maxDepth = 0.75;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("facing_toolpath", UuidArgs(face->GetUUID())));
    ASSERT_EQ(dialog.shown.size(), 1u);
    // The record holds the request as it opened, before the script changed it: the feedrate below
    // reads 1000, not the 640 that was confirmed.
    EXPECT_DOUBLE_EQ(dialog.shown[0].settings.tolerance, 0.04);
    // Opening an operation proposes nothing: it shows what the operation holds.
    EXPECT_DOUBLE_EQ(dialog.shown[0].settings.feedrate, 1000);
    ASSERT_EQ(AllOps().size(), 1u);
    // The same object, not an equal replacement, so pointers held elsewhere still see the edited
    // operation.
    EXPECT_EQ(AllOps()[0], face);
    EXPECT_DOUBLE_EQ(face->GetFeedrate().GetMM(), 640);
    EXPECT_DOUBLE_EQ(face->GetMaxDepth(), 0.75);
    EXPECT_DOUBLE_EQ(face->GetTolerance().GetMM(), 0.04);
    EXPECT_TRUE(face->NeedsCalculation());
    EXPECT_EQ(StoredNumber("maxDepth"), 0.75);
}

// Cancel keeps even the tolerance: an edited operation stays calculated.
TEST_F(FacingCommand, CancelAndForeignUuidsLeaveTheDocumentAsItWas)
{
    // An operation of another kind, whose uuid exists in the job but must be refused by this
    // command.
    auto stock = std::make_shared<bvOpStockEdgePrep>();
    job().AddMachineOp(stock);
    stock->MarkCalculated();
    auto face = AddFace();
    // Taken once both operations are in place and before the first run, so any difference later
    // comes from the command.
    const DocumentSnapshot before = TakeSnapshot(doc());
    ScriptedFacingDialog dialog([](FacingRequest& request) {
        request.settings.feedrate = 999;
        request.settings.tolerance = 0.2;
        return false;
    });
    EXPECT_FALSE(RunCommandJson("facing_toolpath"));
    EXPECT_FALSE(RunCommandJson("facing_toolpath", UuidArgs(face->GetUUID())));
    EXPECT_EQ(dialog.shown.size(), 2u);
    // Neither uuid opens the dialog, so the count stays at 2, and neither brings a message.
    for (const std::string& uuid : {stock->GetUUID(), std::string("no-such-operation")})
        EXPECT_FALSE(RunCommandJson("facing_toolpath", UuidArgs(uuid)));
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_DOUBLE_EQ(face->GetTolerance().GetMM(), 0.5);
    EXPECT_FALSE(StoredDefaults("faceDefaults").IsDefined());
    EXPECT_FALSE(Running());
}

// The quick-flip job lists its facing in the top setup only; one the command
// made has a copy in the bottom setup. An edit changes what is there and adds nothing.
TEST_F(FacingCommand, ATwoSetupEditReachesTheCopiesAndAddsNone)
{
    struct Case {
        const char* what;
        bool topOnly;
    };
    for (const Case& c : {Case{"copy in both setups", false}, Case{"top setup only", true}}) {
        SCOPED_TRACE(c.what);
        // A fresh two-setup job for each case, so the operation of the first case is not counted
        // in the second.
        LoadBox(true);
        ASSERT_EQ(job().GetSetupCount(), 2);
        auto face = std::make_shared<bvOpFace>();
        // Adding to setup 0 directly gives the bottom setup nothing, while AddMachineOp leaves one
        // operation in each setup.
        if (c.topOnly)
            job().GetSetup(0)->AddOp(face);
        else
            job().AddMachineOp(face);
        // The second edit starts from what the first left, so a copy added or lost by either shows
        // in the counts. The rpm goes 8001, then 8002, which tells a fresh edit from a stale one.
        for (int edit = 1; edit <= 2; ++edit) {
            ScriptedFacingDialog dialog([edit](FacingRequest& request) {
                request.settings.rpm = 8000 + edit;
                return true;
            });
            ASSERT_TRUE(RunCommandJson("facing_toolpath", UuidArgs(face->GetUUID())));
            const auto setups = job().GetSetups();
            ASSERT_EQ(setups[0]->GetOps().size(), 1u);
            EXPECT_EQ(setups[0]->GetOps()[0], face);
            ASSERT_EQ(setups[1]->GetOps().size(), c.topOnly ? 0u : 1u);
            for (const auto& op : AllOps()) {
                // A copy shares the uuid of the original, and both must carry the new rpm. In the
                // top-only case this loop meets just the one operation.
                EXPECT_EQ(op->GetUUID(), face->GetUUID());
                EXPECT_EQ(op->GetRPM(), 8000 + edit);
            }
        }
    }
}

}  // namespace
