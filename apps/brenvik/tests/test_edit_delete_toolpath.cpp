// "EditToolpath" and "DeleteToolpath" run by name, as the job panel's list runs them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpWaterline.h"
#include "command_fixtures.h"
#include "commands/CMDFacingToolpath.h"
#include "commands/CMDStockPrepToolpath.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/CutoutValues.h"
#include "toolpath3d_command_support.h"

namespace {

// Checks that editing an operation only queues the command for its kind, which then runs when the
// queue is drained, and that deleting asks first and acts on the answer. Each test adds operations
// to the fixture's job, runs a command through RunCommandJson and reads the outcome from AllOps,
// the queue length and the boxes logged in platform().shown. Answers to questions are set in
// platform().answers before the command runs. Dialogs are replaced by scripts that decline, so an
// edit shows which dialog it reached without going through with it.
class EditDeleteToolpath : public OperationCommandTest {};

struct EditCase {
    // A function pointer rather than a ready operation, so each row's operation is created only
    // when its turn in the loop comes.
    std::shared_ptr<CMachineOp> (*make)();
    const char* command;
};

// Returning the base pointer gives every instantiation the same signature, which is what lets them
// all fit EditCase::make.
template <class Op>
std::shared_ptr<CMachineOp> Make()
{
    return std::make_shared<Op>();
}

TEST_F(EditDeleteToolpath, EachKindQueuesItsCommandWithTheSameArguments)
{
    const EditCase cases[] = {
        {Make<bvOp2D>, "cutout_toolpath"},
        {Make<bvOpDrilling>, "drill"},
        {Make<bvOpFinish>, "finishing3d_toolpath"},
        {Make<bvOpParallelFinish>, "parallel_finish_toolpath"},
        {Make<bvOpPencil>, "pencil_finish_toolpath"},
        {Make<bvOpPocket>, "toolpath_pocket"},
        {Make<bvOpRough>, "roughing_toolpath"},
        {Make<bvOpContour>, "toolpath_contour"},
        {Make<bvOpWaterline>, "waterline_finish_toolpath"},
        {Make<bvOpFace>, "facing_toolpath"},
        {Make<bvOpStockEdgePrep>, "StockPrepToolpath"},
    };
    // Commands not built yet are stood in for by ones that record their arguments.
    std::vector<std::unique_ptr<TestCommand>> standIns;
    std::vector<std::string> ranWith;
    for (const EditCase& c : cases)
        if (!CBrenvik::GetInstance().FindCommand(c.command))
            standIns.push_back(std::make_unique<TestCommand>(c.command, [&ranWith](TestCommand& self, json_value& args) {
                std::string uuid;
                args.Get("UUID").GetString(uuid);
                ranWith.push_back(self.name + " " + uuid);
                return true;
            }));
    ScriptedFinishDialog finish([&ranWith](FinishValues&) {
        ranWith.push_back("finish dialog");
        return false;
    });
    ScriptedParallelDialog parallel([&ranWith](ParallelValues&) {
        ranWith.push_back("parallel dialog");
        return false;
    });
    ScriptedToolpath3dDialogs dialogs3d(false);
    // push_back returns nothing, so the comma expression logs the name and then yields false, the
    // declining answer.
    dialogs3d.rough.answer = [&ranWith](RoughValues&) { return ranWith.push_back("rough dialog"), false; };
    dialogs3d.waterline.answer = [&ranWith](WaterlineValues&) {
        return ranWith.push_back("waterline dialog"), false;
    };
    dialogs3d.pencil.answer = [&ranWith](PencilValues&) { return ranWith.push_back("pencil dialog"), false; };
    SetDialogScript<StockPrepRequest>([&ranWith](StockPrepRequest&) {
        return ranWith.push_back("stock dialog"), false;
    });
    SetDialogScript<FacingRequest>([&ranWith](FacingRequest&) { return ranWith.push_back("facing dialog"), false; });
    // This script answers with a dialog id instead of a bool, so declining is wxID_CANCEL, cast to
    // make the lambda return int.
    SetContourDialogScript([&ranWith](ContourValues&) {
        ranWith.push_back("contour dialog");
        return static_cast<int>(wxID_CANCEL);
    });
    SetDialogScript<CutoutValues>([&ranWith](CutoutValues&) {
        return ranWith.push_back("cutout dialog"), false;
    });
    // Contour and pocket share one dialog. Drill has no entry because the loop handles it before
    // the lookup.
    const std::map<std::string, std::string> dialogOf = {
        {"finishing3d_toolpath", "finish dialog"},  {"parallel_finish_toolpath", "parallel dialog"},
        {"roughing_toolpath", "rough dialog"},       {"waterline_finish_toolpath", "waterline dialog"},
        {"pencil_finish_toolpath", "pencil dialog"}, {"StockPrepToolpath", "stock dialog"},
        {"toolpath_contour", "contour dialog"},      {"toolpath_pocket", "contour dialog"},
        {"cutout_toolpath", "cutout dialog"},
        {"facing_toolpath", "facing dialog"},
    };

    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.command);
        auto op = c.make();
        job().AddMachineOp(op);
        // Cleared for each case, because the comparison below expects exactly one entry.
        ranWith.clear();
        ASSERT_TRUE(RunCommandJson("EditToolpath", UuidArgs(op->GetUUID())));
        // Exactly one entry also shows that the previous case left nothing waiting in the queue.
        EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
        CBrenvik::GetInstance().RunQueuedCommands();
        const std::string name = c.command;
        if (name == "drill") {
            // Drilling operations are not edited: the drill command refuses the uuid.
            EXPECT_TRUE(ranWith.empty());
            ASSERT_FALSE(platform().shown.empty());
            EXPECT_EQ(platform().shown.back().message, L"Drill edit not supported");
            continue;
        }
        const auto dialog = dialogOf.find(name);
        const std::string expected = dialog != dialogOf.end() ? dialog->second : name + " " + op->GetUUID();
        EXPECT_EQ(ranWith, std::vector<std::string>{expected});
    }
    // These scripts outlive the statement that sets them and refer to the local ranWith, so they
    // are removed before it goes out of scope.
    SetDialogScript<StockPrepRequest>({});
    SetDialogScript<FacingRequest>({});
    SetContourDialogScript({});
    SetDialogScript<CutoutValues>({});
}

TEST_F(EditDeleteToolpath, EditWithoutAUuidIsQuietAndAnUnknownOneIsReported)
{
    // A missing, an empty and a non-string UUID all make the command return false without showing
    // a box.
    for (const char* args : {"{}", R"({"UUID": ""})", R"({"UUID": 7})"})
        EXPECT_FALSE(RunCommandJson("EditToolpath", args)) << args;
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_FALSE(RunCommandJson("EditToolpath", UuidArgs("no-such-operation")));
    // The count of one covers the quiet calls above too, since shown is not cleared in between.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Toolpath not found");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);
}

TEST_F(EditDeleteToolpath, EditIsAcceptedWhileAnotherCommandRunsAndItsCommandWaits)
{
    auto op = std::make_shared<bvOpFinish>();
    job().AddMachineOp(op);
    ScriptedFinishDialog dialog([](FinishValues&) { return false; });
    // While this command is marked as running, draining the queue leaves the finishing edit
    // waiting; the second drain, after the mark is lifted, opens its dialog once.
    TestCommand inspection("inspection_stand_in");
    inspection.SetRunning(true);
    EXPECT_TRUE(RunCommandJson("EditToolpath", UuidArgs(op->GetUUID())));
    CBrenvik::GetInstance().RunQueuedCommands();
    EXPECT_TRUE(dialog.shown.empty());
    inspection.SetRunning(false);
    CBrenvik::GetInstance().RunQueuedCommands();
    EXPECT_EQ(dialog.shown.size(), 1u);
}

TEST_F(EditDeleteToolpath, DeleteAllAsksOnceAndYesEmptiesEverySetup)
{
    // The box job has two setups and AllOps counts an operation once in each, so the two added
    // below give 4.
    LoadBox(true);
    job().AddMachineOp(std::make_shared<bvOpFinish>());
    job().AddMachineOp(std::make_shared<bvOpParallelFinish>());
    // Answers are used in order: No for the first run, Yes for the second. Both runs return true,
    // so declining does not count as failure.
    platform().answers = {false, true};
    EXPECT_TRUE(RunCommandJson("DeleteToolpath"));
    EXPECT_EQ(AllOps().size(), 4u);
    // An empty argument object means all toolpaths, just as passing no arguments does.
    EXPECT_TRUE(RunCommandJson("DeleteToolpath", "{}"));
    EXPECT_TRUE(AllOps().empty());
    ASSERT_EQ(platform().shown.size(), 2u);
    for (const auto& shown : platform().shown) {
        EXPECT_EQ(shown.message, L"Are you sure you want to delete all toolpaths?  This cannot be undone.");
        EXPECT_EQ(shown.title, L"Confirm");
        EXPECT_TRUE(shown.question);
    }
}

TEST_F(EditDeleteToolpath, DeleteOneNamesItAndRemovesOnlyOnYes)
{
    auto named = std::make_shared<bvOpFinish>();
    named->SetDescription(L"Final pass");
    auto unnamed = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(named);
    job().AddMachineOp(unnamed);

    // No then Yes for the named operation, and Yes for the unnamed one. The count stays at 2 after
    // the No and reaches 0 after both Yes answers.
    platform().answers = {false, true, true};
    EXPECT_TRUE(RunCommandJson("DeleteToolpath", UuidArgs(named->GetUUID())));
    EXPECT_EQ(AllOps().size(), 2u);
    EXPECT_TRUE(RunCommandJson("DeleteToolpath", UuidArgs(named->GetUUID())));
    EXPECT_TRUE(RunCommandJson("DeleteToolpath", UuidArgs(unnamed->GetUUID())));
    EXPECT_TRUE(AllOps().empty());
    ASSERT_EQ(platform().shown.size(), 3u);
    EXPECT_EQ(platform().shown[0].message, L"Are you sure you want to delete 'Final pass'?  This cannot be undone.");
    // Entry 2 is the third question, as entry 1 repeats the first. Without a description set, the
    // question quotes the display name.
    EXPECT_EQ(platform().shown[2].message,
              L"Are you sure you want to delete '" + unnamed->GetDisplayName() + L"'?  This cannot be undone.");

    platform().shown.clear();
    // An unknown uuid is an error, not a request to delete everything, and it brings up a plain
    // notice instead of a question.
    EXPECT_FALSE(RunCommandJson("DeleteToolpath", UuidArgs("no-such-operation")));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Toolpath not found");
    EXPECT_FALSE(platform().shown[0].question);
}

}  // namespace
