// The stock-edge preparation command run by name with a scripted dialog: the
// record a new operation opens with, what OK replaces, and what Cancel leaves.

#include <gtest/gtest.h>

#include "Command.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFace.h"
#include "commands/CMDStockPrepToolpath.h"
#include "commands/OperationDialogKit.h"
#include "operation_command_support.h"

namespace {

using ScriptedStockPrepDialog = ScriptedDialog<StockPrepRequest, SetDialogScript<StockPrepRequest>>;

class StockPrepCommand : public OperationCommandTest {
protected:
    // The tolerance of 0.5 mm is set before the calculated mark, so the mark is the last thing
    // done to the operation. It is then a finished result that a cancelled command could visibly
    // disturb.
    std::shared_ptr<bvOpStockEdgePrep> AddStockPrep()
    {
        auto op = std::make_shared<bvOpStockEdgePrep>();
        job().AddMachineOp(op);
        op->SetTolerance(Dimension::FromMM(0.5));
        op->MarkCalculated();
        return op;
    }
};

TEST_F(StockPrepCommand, WithoutAModelItWarnsAndNeverRuns)
{
    doc().SetGeometry(nullptr);
    // A scripted dialog without a script accepts what it is shown, as the stored-defaults test
    // relies on. The false result below therefore has to come from the command's own check for a
    // model, not from a cancelled dialog.
    ScriptedStockPrepDialog dialog;
    EXPECT_FALSE(RunCommandJson("StockPrepToolpath"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No file loaded");
    EXPECT_EQ(platform().shown[0].title, L"Warning");
    EXPECT_TRUE(dialog.shown.empty());
    // A command that gives up early must not stay marked as running.
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("StockPrepToolpath")->IsRunning());
}

TEST_F(StockPrepCommand, ANewOperationOpensWithTheDefaultToolsProposalAndOkReplacesTheRecord)
{
    // The inch display reaches the request as a flag only: the margins and depth set in the script
    // come back from the operation as the same plain numbers.
    prefs.SetBool("DisplayMM", false);
    ScriptedStockPrepDialog dialog([](StockPrepRequest& request) {
        request.settings.rpm = 12345;
        request.settings.xMargin = request.settings.yMargin = 5.0;
        request.settings.maxDepth = 4.0;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("StockPrepToolpath"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const StockPrepRequest& shown = dialog.shown[0];
    EXPECT_FALSE(shown.displayMM);
    ASSERT_TRUE(shown.settings.tool);
    EXPECT_EQ(shown.settings.tool->GetToolNumber(), 102);
    // The proposed stepover follows the tool: half its diameter, so a 6 mm tool would give 3 mm.
    EXPECT_NEAR(shown.settings.stepover, shown.settings.tool->GetDiameterMM() / 2, 1e-9);

    ASSERT_EQ(AllOps().size(), 1u);
    auto op = std::dynamic_pointer_cast<bvOpStockEdgePrep>(AllOps()[0]);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->IsEnabled());
    EXPECT_EQ(op->GetRPM(), 12345);
    EXPECT_EQ(op->GetXMargin(), 5.0);
    EXPECT_EQ(op->GetYMargin(), 5.0);
    EXPECT_EQ(op->GetMaxDepth(), 4.0);
    // The script never touches the tolerance. The new operation takes it from the job.
    EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
    // Starting from 0 makes a missing or non-numeric stored value fail the comparison with 4.0.
    double stored = 0;
    StoredDefaults("stockEdgePrepDefaults").Get("maxDepth").GetDouble(stored);
    EXPECT_EQ(stored, 4.0);

    // The next new operation starts from the stored values the proposal leaves alone.
    ScriptedStockPrepDialog next([](StockPrepRequest&) { return false; });
    // The newer script answers this run although the first dialog object is still alive. It
    // cancels, so the command returns false and the count of operations stays at one.
    EXPECT_FALSE(RunCommandJson("StockPrepToolpath"));
    EXPECT_EQ(next.shown.at(0).settings.maxDepth, 4.0);
    EXPECT_EQ(next.shown.at(0).settings.xMargin, 5.0);
    EXPECT_EQ(AllOps().size(), 1u);
}

TEST_F(StockPrepCommand, CancelAndForeignUuidsLeaveTheDocumentAsItWas)
{
    auto stock = AddStockPrep();
    auto face = std::make_shared<bvOpFace>();
    job().AddMachineOp(face);
    // The snapshot is taken once both operations are in the job, so it covers the one being edited
    // and the one of another kind.
    const DocumentSnapshot before = TakeSnapshot(doc());
    // The script changes the request and then cancels, which shows that the edit stays in the
    // request and reaches neither the operation nor the stored defaults.
    ScriptedStockPrepDialog dialog([](StockPrepRequest& request) {
        request.settings.feedrate = 999;
        return false;
    });
    EXPECT_FALSE(RunCommandJson("StockPrepToolpath"));
    EXPECT_FALSE(RunCommandJson("StockPrepToolpath", UuidArgs(stock->GetUUID())));
    // Both ways in opened the dialog, once for a new operation and once for the existing one.
    EXPECT_EQ(dialog.shown.size(), 2u);
    // A UUID that belongs to a face operation and one that belongs to nothing are both turned down
    // before the dialog, so the count stays at two, and no message is shown either.
    for (const std::string& uuid : {face->GetUUID(), std::string("no-such-operation")})
        EXPECT_FALSE(RunCommandJson("StockPrepToolpath", UuidArgs(uuid)));
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(TakeSnapshot(doc()), before);
    // Defaults are written on OK only: after two cancelled dialogs the key does not exist at all.
    EXPECT_FALSE(StoredDefaults("stockEdgePrepDefaults").IsDefined());
}

TEST_F(StockPrepCommand, AnAcceptedEditReachesEverySetup)
{
    LoadBox(true);
    auto stock = AddStockPrep();
    ScriptedStockPrepDialog dialog([](StockPrepRequest& request) {
        request.settings.xMargin = request.settings.yMargin = 3.5;
        request.settings.rpm = 9000;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("StockPrepToolpath", UuidArgs(stock->GetUUID())));
    // One operation was added, yet two are found: each setup of this job holds its own copy, and
    // the copies share a UUID. An edit that changed only the first match would leave the setups
    // disagreeing.
    ASSERT_EQ(AllOps().size(), 2u);
    for (const auto& op : AllOps()) {
        auto copy = std::dynamic_pointer_cast<bvOpStockEdgePrep>(op);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetUUID(), stock->GetUUID());
        EXPECT_EQ(copy->GetXMargin(), 3.5);
        EXPECT_EQ(copy->GetRPM(), 9000);
    }
}

TEST_F(StockPrepCommand, HostileStoredDefaultsOpenWithSaneValues)
{
    // Each entry is bad in its own way: a zero step, numbers beyond the range of a double, text in
    // place of a number, a negative depth and a tool without width. The assertion makes sure that
    // the text itself parses, so the values really reach the command.
    json_value stored;
    ASSERT_TRUE(stored.Parse(R"({"stepdown": 0, "stepover": 1e999, "feedrate": "fast", "xMargin": 1e999,
        "maxDepth": -5, "tool": {"diameter": 0}})"));
    CBrenvik::GetPrefs().SetModified()["stockEdgePrepDefaults"] = stored;
    ScriptedStockPrepDialog dialog;
    ASSERT_TRUE(RunCommandJson("StockPrepToolpath"));
    const StockEdgePrepSettings& shown = dialog.shown.at(0).settings;
    ASSERT_TRUE(shown.tool);
    EXPECT_TRUE(shown.tool->IsValid());
    for (double value : {shown.feedrate, shown.plungerate, shown.stepover, shown.stepdown, shown.xMargin,
                         shown.yMargin, shown.maxDepth})
        EXPECT_TRUE(std::isfinite(value));
    // Being finite is not enough for the stepdown: the stored 0 is finite too, but would never
    // descend.
    EXPECT_GT(shown.stepdown, 0.0);
    std::string text;
    AllOps().at(0)->ToJSON().Write(text);
    // JSON has no way to write these values as numbers. The search covers the whole text, names
    // included, so a key or string containing "inf" or "nan" would fail here as well.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

}  // namespace
