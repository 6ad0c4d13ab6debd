// Editing an operation, run as the job panel runs it ("EditToolpath" with its
// uuid, then the command of its kind), changes it where it is listed: OK
// without a change leaves the panel's rows and the undo list as they were, a
// changed value reaches every copy under the uuid and adds none, and Cancel
// leaves the document untouched. A quick-flip job lists its own facing and
// edge passes in the top setup alone, and operations made by their commands in
// both setups, where each row keeps its own check box.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ToolpathRows.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "commands/CMDEditToolpath.h"
#include "commands/CMDFacingToolpath.h"
#include "commands/CMDQuickFlip.h"
#include "commands/CMDStockPrepToolpath.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/ContourValues.h"
#include "commands/CutoutValues.h"
#include "commands/FlipPageValues.h"
#include "bv/str.h"
#include "dialog_driver.h"
#include "toolpath3d_command_support.h"

namespace {

enum class Answer { Unchanged, NewFeed, Cancel };
constexpr double kNewFeed = 1234.0;

template <class Values>
double& FeedOf(Values& values)
{
    if constexpr (requires { values.settings.feedrate; })
        return values.settings.feedrate;
    else
        return values.feedrate;
}

// The panel's rows: text, the uuid its edit action passes on, its check box.
using Rows = std::vector<std::tuple<std::wstring, std::string, bool>>;

class EditInPlace : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        SetDialogScript<RoughValues>([this](RoughValues& v) { return Respond(v); });
        SetDialogScript<WaterlineValues>([this](WaterlineValues& v) { return Respond(v); });
        SetDialogScript<PencilValues>([this](PencilValues& v) { return Respond(v); });
        SetDialogScript<CutoutValues>([this](CutoutValues& v) { return Respond(v); });
        SetDialogScript<FacingRequest>([this](FacingRequest& v) { return Respond(v); });
        SetDialogScript<StockPrepRequest>([this](StockPrepRequest& v) { return Respond(v); });
        SetFinishDialogRunner([this](FinishValues& v) { return Respond(v); });
        SetParallelDialogRunner([this](ParallelValues& v) { return Respond(v); });
        SetContourDialogScript([this](ContourValues& v) { return Respond(v) ? wxID_OK : wxID_CANCEL; });
    }
    void TearDown() override
    {
        ShowRealDialogs();
        SetFlipStockRunner({});
        SetFlipOpRunner({});
        OperationCommandTest::TearDown();
    }

    static void ShowRealDialogs()
    {
        SetDialogScript<RoughValues>({});
        SetDialogScript<WaterlineValues>({});
        SetDialogScript<PencilValues>({});
        SetDialogScript<CutoutValues>({});
        SetDialogScript<FacingRequest>({});
        SetDialogScript<StockPrepRequest>({});
        SetFinishDialogRunner({});
        SetParallelDialogRunner({});
        SetContourDialogScript({});
    }

    template <class Values>
    bool Respond(Values& values)
    {
        ++dialogsShown;
        if (answer == Answer::NewFeed)
            FeedOf(values) = kNewFeed;
        return answer != Answer::Cancel;
    }

    // Both quick-flip pages confirmed: the first with a 50 x 40 x 20 stock and
    // `pick` applied to the operations page, a later one as it opens.
    void RunQuickFlip(const std::function<void(FlipOpValues&)>& pick = [](FlipOpValues&) {})
    {
        SetFlipStockRunner([](FlipStockValues& values) {
            values.stockSize = Point(50, 40, 20);
            return true;
        });
        SetFlipOpRunner([pick](FlipOpValues& values) {
            pick(values);
            return true;
        });
        platform().answers.assign(1, true);
        ASSERT_TRUE(RunCommandJson("QuickFlip", "{}"));
    }

    static Rows PanelRows()
    {
        Rows rows;
        for (const auto& setup : job().GetSetups())
            for (const auto& op : setup->GetOps())
                rows.emplace_back(ToolpathRowText(*setup, *op), op->GetUUID(), op->IsEnabled());
        return rows;
    }

    // The job panel's edit action on the operation with this uuid, answered with `given`.
    void EditFromPanel(const std::string& uuid, Answer given)
    {
        answer = given;
        dialogsShown = 0;
        ASSERT_TRUE(RunCommandJson("EditToolpath", UuidArgs(uuid)));
        CBrenvik::GetInstance().RunQueuedCommands();
        EXPECT_EQ(dialogsShown, 1);
    }

    Answer answer = Answer::Unchanged;
    int dialogsShown = 0;
};

// Every command that creates and edits operations through a parameter dialog.
const char* const kOperationCommands[] = {
    "roughing_toolpath",        "waterline_finish_toolpath", "pencil_finish_toolpath", "finishing3d_toolpath",
    "parallel_finish_toolpath", "cutout_toolpath",           "toolpath_contour",       "toolpath_pocket",
    "facing_toolpath",          "StockPrepToolpath",
};

TEST_F(EditInPlace, EveryKindIsEditedWhereItIsListedAndNothingIsAdded)
{
    for (const bool quickFlip : {false, true})
        for (const std::string command : kOperationCommands) {
            SCOPED_TRACE(command + (quickFlip ? " in a quick-flip job" : " in a three-axis job"));
            // The kind's last accepted values are stored, and a new one would start with the changed feed.
            ForgetDefaults();
            LoadBox();
            if (quickFlip)
                RunQuickFlip();
            answer = Answer::Unchanged;
            ASSERT_TRUE(RunCommandJson(command));
            if (quickFlip) {
                // Unchecked in the bottom setup's rows: a copy's switch is its own.
                ASSERT_FALSE(job().GetSetup(1)->GetOps().empty());
                for (const auto& copy : job().GetSetup(1)->GetOps())
                    copy->SetEnabled(false);
            }
            // The new operation and, in a quick-flip job, the job's own pass of that kind.
            std::vector<std::string> edited;
            for (const auto& op : job().GetSetup(0)->GetOps())
                if (const char* kind = EditCommandFor(*op); kind && command == kind)
                    edited.push_back(op->GetUUID());
            ASSERT_EQ(edited.size(), quickFlip && (command == "facing_toolpath" || command == "StockPrepToolpath")
                                         ? 2u
                                         : 1u);

            for (const std::string& uuid : edited) {
                ASSERT_NE(FindMachineOp(job(), uuid)->GetFeedrate().GetMM(), kNewFeed);
                const Rows rows = PanelRows();
                const DocumentSnapshot before = TakeSnapshot(doc());
                EditFromPanel(uuid, Answer::Cancel);
                EXPECT_EQ(TakeSnapshot(doc()), before);

                EditFromPanel(uuid, Answer::Unchanged);
                EXPECT_EQ(PanelRows(), rows);
                EXPECT_EQ(doc().GetUndoCount(), before.undoCount);

                EditFromPanel(uuid, Answer::NewFeed);
                EXPECT_EQ(PanelRows(), rows);
                EXPECT_EQ(doc().GetUndoCount(), before.undoCount);
                for (const auto& setup : job().GetSetups())
                    for (const auto& op : setup->GetOps())
                        if (op->GetUUID() == uuid)
                            EXPECT_DOUBLE_EQ(op->GetFeedrate().GetMM(), kNewFeed) << ToolpathRowText(*setup, *op);
            }
        }
}

// A pass switched off on the quick-flip page stays in the job, switched off;
// running the command again and confirming both pages as they open changes nothing.
TEST_F(EditInPlace, AQuickFlipConfirmedAsItOpensLeavesItsPassesAsTheyWere)
{
    for (const bool facing : {false, true}) {
        SCOPED_TRACE(facing ? "edge pass switched off" : "facing switched off");
        LoadBox();
        RunQuickFlip([facing](FlipOpValues& values) {
            values.faceEnabled = facing;
            values.edgeEnabled = !facing;
        });
        const auto top = job().GetSetup(0);
        ASSERT_TRUE(FindFaceOp(top) && FindStockEdgePrepOp(top));
        const Rows rows = PanelRows();
        const DocumentSnapshot before = TakeSnapshot(doc());
        RunQuickFlip();
        EXPECT_EQ(PanelRows(), rows);
        EXPECT_EQ(FindFaceOp(top)->IsEnabled(), facing);
        EXPECT_EQ(FindStockEdgePrepOp(top)->IsEnabled(), !facing);
        EXPECT_EQ(TakeSnapshot(doc()), before);
    }
}

class EditInPlaceGui : public EditInPlace {};

// The reported case on a real display: OK pressed in each kind's own dialog,
// nothing typed, in a quick-flip job. The contour and pocket dialogs refuse OK
// until outlines are picked, which the table above covers with their scripts.
TEST_F(EditInPlaceGui, OkInEachRealDialogLeavesTheQuickFlipJobsRowsAsTheyWere)
{
    RunQuickFlip();
    for (const std::string command : kOperationCommands)
        if (!command.starts_with("toolpath_"))
            ASSERT_TRUE(RunCommandJson(command)) << command;
    ShowRealDialogs();
    std::vector<std::string> uuids;
    for (const auto& op : job().GetSetup(0)->GetOps())
        uuids.push_back(op->GetUUID());
    ASSERT_EQ(uuids.size(), 10u);
    const Rows rows = PanelRows();
    const std::size_t undoCount = doc().GetUndoCount();

    std::vector<std::string> refused;
    DialogDriver pressOk([&refused](wxDialog* dialog) {
        PressButton(dialog, wxID_OK);
        if (dialog->IsModal()) {
            refused.push_back(dialog->GetTitle().utf8_string());
            CloseDialog(dialog);
        }
    });
    for (const std::string& uuid : uuids) {
        ASSERT_TRUE(RunCommandJson("EditToolpath", UuidArgs(uuid)));
        CBrenvik::GetInstance().RunQueuedCommands();
        PumpUntilIdleAndDeleted();
    }
    EXPECT_EQ(pressOk.count, 10);
    EXPECT_TRUE(refused.empty()) << refused.front() << ": " << ToUtf8(platform().shown.back().message);
    EXPECT_EQ(PanelRows(), rows);
    EXPECT_EQ(doc().GetUndoCount(), undoCount);
}

}  // namespace
