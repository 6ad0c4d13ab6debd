// The stock, maximum depth and program zero commands run by name with their
// dialogs scripted: what each leaves in the job, on the undo list and with the
// stock watchers, and that Cancel leaves all of it alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MeshFixtures.h"
#include "brenvik/PolygonSupport.h"
#include "commands/MaxDepthValues.h"
#include "commands/ProgramZeroPositions.h"
#include "commands/StockValues.h"
#include "command_fixtures.h"
#include "job_setup_support.h"

namespace {

// The installer is a template argument, so each alias below ties one struct of values to the
// function that replaces its dialog. Several scripted dialogs can then be in place at once, as the
// depth and stock test needs.
template <class Values, void (*Install)(std::function<bool(Values&)>)>
using Scripted = ScriptedDialog<Values, Install>;
using ScriptedStockDialog = Scripted<StockValues, SetStockDialogRunner>;
using ScriptedDepthDialog = Scripted<MaxDepthValues, SetMaxDepthDialogRunner>;
using ScriptedZeroDialog = Scripted<ProgramZeroValues, SetProgramZeroDialogRunner>;

// Everything a Cancel must leave as it was.
struct Untouched {
    DocumentSnapshot document;
    JobSettings settings;
    std::size_t stockChanges;
    // The defaulted comparison goes member by member, so a field added here is covered by each
    // Cancel test without further code.
    bool operator==(const Untouched&) const = default;
};

// Starts each test from a stock, anchors, a depth and a calculated operation that differ visibly
// from what the commands would set, so a change that should not happen shows up.
class JobSetupCommands : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        SetStock(Point(-5, -5, -4), Point(45, 35, 10));
        job().SetProgramZeroAnchors(0, 0, 1);
        // Has to follow SetStock, because a stock change sets the depth to the stock height. 7 is
        // not the height of 14, so a stray reset is noticed.
        job().SetMaxDepth(7);
        // Drops whatever the preparation left on the undo list; the tests count records from zero.
        doc().ClearUndo();
        // A calculated operation shows whether a command marks toolpaths for recalculation.
        op = std::make_shared<bvOpFinish>();
        job().AddMachineOp(op);
        op->MarkCalculated();
    }
    // Includes the number of stock notices, so a command that sets an equal stock again is caught
    // even though the boxes match.
    Untouched Now() { return {TakeSnapshot(doc()), TakeSettings(job()), stocks.boxes.size()}; }

    StockRecorder stocks;
    std::shared_ptr<bvOpFinish> op;
};

// ---------------------------------------------------------------- stock

TEST_F(JobSetupCommands, StockWithoutAModelOrForAQuickFlipJobOpensNoDialog)
{
    // A scripted dialog records the values of each opening, so an empty list proves that none was
    // shown.
    ScriptedStockDialog dialog;
    doc().SetGeometry(nullptr);
    EXPECT_FALSE(RunCommandJson("definestock2"));
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_FALSE(RunCommandJson("definestock2"));
    ASSERT_EQ(platform().shown.size(), 1u);  // only the empty model is told
    EXPECT_EQ(platform().shown[0].message, L"No file loaded");
    EXPECT_EQ(platform().shown[0].title, L"Warning");

    // The command counts as run, but it hands the work to the queued QuickFlip command instead of
    // opening its own dialog.
    job().MakeQuickFlipJob();
    EXPECT_TRUE(RunCommandJson("definestock2"));
    ASSERT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueue()[0].first, "QuickFlip");
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_FALSE(FindCommand("definestock2")->IsRunning());
}

TEST_F(JobSetupCommands, StockDialogOpensOnTheStockAndTheModelWithoutSupports)
{
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc().GetGeometry());
    // The support lies outside the box model, from x = -20 to -15. If it were counted, the model
    // would be 60 wide instead of 40 and the low margin would be -15 instead of 5.
    model->AddObject(MakePolygonObject(kPolygonSupport, BoxMesh(Point(-20, 0, 0), Point(-15, 4, 1))));
    prefs.SetBool("DisplayMM", false);
    ScriptedStockDialog dialog([](StockValues&) { return false; });
    EXPECT_TRUE(RunCommandJson("definestock2"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const StockValues& v = dialog.shown[0];
    // The stock runs from (-5, -5, -4) to (45, 35, 10) and the model from the origin to (40, 30,
    // 10). In X that is a size of 50 with 5 on either side; in Z the tops coincide, so the high
    // margin is 0.
    const double size[3] = {50, 40, 14}, model3[3] = {40, 30, 10}, low[3] = {5, 5, 4}, high[3] = {5, 5, 0};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_DOUBLE_EQ(v.size[axis], size[axis]);
        EXPECT_DOUBLE_EQ(v.model[axis], model3[axis]);
        EXPECT_DOUBLE_EQ(v.low[axis], low[axis]);
        EXPECT_DOUBLE_EQ(v.high[axis], high[axis]);
    }
    EXPECT_FALSE(v.fixedStock);
    EXPECT_FALSE(v.displayMM);
}

TEST_F(JobSetupCommands, AcceptedStockIsOneUndoableStepThatTheDepthFollows)
{
    // Earlier notices are dropped so that the single one expected below is the command's own.
    stocks.boxes.clear();
    ScriptedStockDialog dialog([](StockValues& v) {
        v.low[0] = 10;
        v.size[0] = 60;
        v.size[2] = 30;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("definestock2"));
    // The box follows from the low margin and the size. X starts at 0 - 10 = -10 and ends at -10 +
    // 60 = 50; Z keeps its margin of 4 and runs from -4 to 26.
    EXPECT_TRUE(SameBox(StockBox(), BoundingBox(Point(-10, -5, -4), Point(50, 35, 26))));
    // The stock, the depth and the program zero all change, yet the user must need just one undo.
    ASSERT_EQ(doc().GetUndoCount(), 1u);
    EXPECT_EQ(doc().GetUndoRecord(0)->GetName(), L"SetStock");
    EXPECT_EQ(job().GetMaxDepth(), 30.0);  // the watcher, whatever was entered before
    ASSERT_EQ(stocks.boxes.size(), 1u);
    EXPECT_TRUE(SameBox(stocks.boxes[0], StockBox()));
    EXPECT_TRUE(op->NeedsCalculation());
    // Anchored at the minimum X and Y and the top: program zero follows the new stock.
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(-10, -5, 26)));
    EXPECT_FALSE(FindCommand("definestock2")->IsRunning());
}

TEST_F(JobSetupCommands, OneUndoGivesBackStockDepthAndProgramZero)
{
    // An explicit zero does not follow the stock; the depth was chosen by hand.
    job().SetProgramZero(Point(3, 4, 5));
    job().SetMaxDepth(2.5);
    const BoundingBox before = StockBox();
    ScriptedStockDialog dialog([](StockValues& v) {
        FitStockToModel(v);
        return true;
    });
    ASSERT_TRUE(RunCommandJson("definestock2"));
    // The fitted stock is as high as the model, 10 mm, which replaces the 2.5 entered by hand and
    // gives the undo something to restore.
    ASSERT_EQ(job().GetMaxDepth(), 10.0);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(SameBox(StockBox(), before));
    EXPECT_EQ(job().GetMaxDepth(), 2.5);
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(3, 4, 5)));
    int a[3];
    Anchors(a);
    // The three codes are packed into one number for comparison; 3 marks an axis with a typed
    // value, so 333 means that no axis follows the stock.
    EXPECT_EQ(a[0] * 100 + a[1] * 10 + a[2], 333);

    // Anchors come back with the zero they place.
    job().SetProgramZeroAnchors(2, 1, 0);
    const Point anchored = job().GetProgramZero();
    // The undo above gave back the larger stock, so fitting it to the model is again a real change
    // and makes a new record.
    ASSERT_TRUE(RunCommandJson("definestock2"));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), anchored));
    Anchors(a);
    EXPECT_EQ(a[0] * 100 + a[1] * 10 + a[2], 210);
}

TEST_F(JobSetupCommands, AnAcceptedDialogWithTheStockUnchangedChangesNothing)
{
    ScriptedStockDialog dialog;
    job().SetMaxDepth(3.0);
    // Run twice, so that a rounding difference between the dialog's values and the stored stock
    // would show as an undo record or a changed depth.
    ASSERT_TRUE(RunCommandJson("definestock2"));
    ASSERT_TRUE(RunCommandJson("definestock2"));
    EXPECT_EQ(doc().GetUndoCount(), 0u);
    EXPECT_EQ(job().GetMaxDepth(), 3.0);

    // The counterpart: a single millimetre more, 14 to 15, is enough to count as a change.
    dialog.answer = [](StockValues& v) {
        StockSizeEdited(v, 2, v.size[2] + 1);
        return true;
    };
    ASSERT_TRUE(RunCommandJson("definestock2"));
    EXPECT_EQ(doc().GetUndoCount(), 1u);
    EXPECT_EQ(job().GetMaxDepth(), 15.0);
}

TEST_F(JobSetupCommands, AStockLargerThanTheMachineIsAskedAbout)
{
    const MachineDefinition machine = CBrenvik::GetInstance().GetCurrentMachine();
    const double travel[3] = {machine.x, machine.y, machine.z};
    // Exactly the travel fits without a question.
    ScriptedStockDialog dialog([&](StockValues& v) {
        // The limit itself is allowed; the question comes only when a size exceeds the travel.
        for (int axis = 0; axis < 3; ++axis)
            v.size[axis] = travel[axis];
        return true;
    });
    ASSERT_TRUE(RunCommandJson("definestock2"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_DOUBLE_EQ(StockBox().GetSize().x, travel[0]);

    // One more millimetre in Z: No reopens on the unchanged stock, Yes applies.
    const BoundingBox current = StockBox();
    doc().ClearUndo();
    // The first question is answered No and the second Yes, so one run of the command opens the
    // dialog twice.
    platform().answers = {false, true};
    dialog.answer = [&](StockValues& v) {
        v.size[2] = travel[2] + 1;
        return true;
    };
    ASSERT_TRUE(RunCommandJson("definestock2"));
    ASSERT_EQ(platform().shown.size(), 2u);
    EXPECT_EQ(platform().shown[0].message, L"The stock is larger than your machine.  Continue?");
    EXPECT_EQ(platform().shown[0].title, L"Warning");
    // One opening from the first run and two from this one. The third must start from the current
    // stock height: what was typed before No is thrown away.
    ASSERT_EQ(dialog.shown.size(), 3u);
    EXPECT_DOUBLE_EQ(dialog.shown[2].size[2], current.GetSize().z);
    EXPECT_DOUBLE_EQ(StockBox().GetSize().z, travel[2] + 1);
    EXPECT_EQ(doc().GetUndoCount(), 1u);
}

TEST_F(JobSetupCommands, StockCancelChangesNothingAndRebuildsNoSupports)
{
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc().GetGeometry());
    // A support running from inside the box to x = 50 gives the model something that depends on a
    // rebuild; its change count then tells whether one took place.
    PolygonSupport support;
    support.SetFixed(Point(39, 15, 1), Point(50, 15, 1));
    support.SetSize(1, 1);
    ASSERT_TRUE(model->AddSupport(support, BoundingBox()));
    const Untouched before = Now();
    // Read after the support is added, so adding it is not mistaken for a rebuild.
    const int changes = model->GetChangeCount().GetCount();
    ScriptedStockDialog dialog([](StockValues& v) {
        v.size[0] = 99;
        return false;
    });
    EXPECT_TRUE(RunCommandJson("definestock2"));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(model->GetChangeCount().GetCount(), changes);

    // The same edit accepted does raise the count, which shows that the equal count after Cancel
    // means something.
    dialog.answer = [](StockValues& v) {
        v.size[0] = 99;
        return true;
    };
    EXPECT_TRUE(RunCommandJson("definestock2"));
    EXPECT_NE(model->GetChangeCount().GetCount(), changes);
}

// ---------------------------------------------------------------- maximum depth

TEST_F(JobSetupCommands, DepthDialogOpensOnTheStockAndStoresTheAbsoluteValue)
{
    SetStock(Point(0, 0, -25), Point(40, 30, 0));
    // Set after the stock, which would otherwise overwrite it with its height of 25.
    job().SetMaxDepth(6);
    // The sign is dropped before storing, so -5 becomes 5, and zero is a valid depth.
    for (const double typed : {-5.0, 0.0, 12.25}) {
        SCOPED_TRACE(typed);
        // A new dialog for each pass, so its list of openings starts empty and holds one entry.
        ScriptedDepthDialog dialog([typed](MaxDepthValues& v) {
            v.depth = typed;
            return true;
        });
        op->MarkCalculated();
        EXPECT_TRUE(RunCommandJson("setmaxdepth"));
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_TRUE(SameBox(dialog.shown[0].stock, StockBox()));
        EXPECT_EQ(job().GetMaxDepth(), std::abs(typed));
        EXPECT_TRUE(op->NeedsCalculation());
    }
}

TEST_F(JobSetupCommands, DepthCancelChangesNothing)
{
    const Untouched before = Now();
    ScriptedDepthDialog dialog([](MaxDepthValues& v) {
        v.depth = 3;
        return false;
    });
    // Cancel here still reports success, unlike the program zero command, so the snapshot and not
    // the result shows that nothing was done.
    EXPECT_TRUE(RunCommandJson("setmaxdepth"));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(job().GetMaxDepth(), 7.0);

    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_FALSE(RunCommandJson("setmaxdepth"));
    // Still the one opening from before: the empty model is refused ahead of the dialog.
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(platform().shown.back().message, L"No file loaded");
}

TEST_F(JobSetupCommands, EveryStockChangeSetsTheDepthToTheStockHeight)
{
    // Both dialogs stay installed for the whole test; each answers its own command, first the
    // depth and then the stock.
    ScriptedDepthDialog depth([](MaxDepthValues& v) {
        v.depth = 10;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("setmaxdepth"));
    ASSERT_EQ(job().GetMaxDepth(), 10.0);
    ScriptedStockDialog stock([](StockValues& v) {
        StockSizeEdited(v, 2, 30);
        return true;
    });
    ASSERT_TRUE(RunCommandJson("definestock2"));
    // The 10 entered by hand gives way to the new height, although the stock dialog never mentions
    // the depth.
    EXPECT_EQ(job().GetMaxDepth(), 30.0);
}

// ---------------------------------------------------------------- program zero

class ProgramZeroCommand : public JobSetupCommands {
protected:
    void SetUp() override
    {
        JobSetupCommands::SetUp();
        // The base class has anchored the zero at minimum X, minimum Y and the top, so on this
        // stock it moves to (0, 0, 20).
        SetStock(Point(0, 0, 0), Point(100, 50, 20));
    }
    // The dialog's answer: a point in millimetres and the codes.
    static std::function<bool(ProgramZeroValues&)> Answer(Point zero, int x, int y, int z)
    {
        // Everything is captured by copy, because the returned function is called after the
        // arguments are gone.
        return [=](ProgramZeroValues& v) {
            v.zero = zero;
            v.anchors[0] = x;
            v.anchors[1] = y;
            v.anchors[2] = z;
            return true;
        };
    }
    // Codes run from 0 to 3, so one decimal digit for each axis keeps them apart. Leading zeros
    // vanish: 0, 0, 1 gives 1.
    static int Codes()
    {
        int a[3];
        Anchors(a);
        return a[0] * 100 + a[1] * 10 + a[2];
    }
};

TEST_F(ProgramZeroCommand, TheWorkedExample)
{
    struct Step {
        const char* what;
        Point answered;
        int x, y, z;
        Point zero;
        int codes;
    };
    // The steps run in order on one job, each over the result of the last. An axis with code 3
    // keeps the answered value, and any other code takes its place from the stock. In the last
    // step X is the maximum and Y and Z the minimum, so (55, 44, 3) is stored as (100, 0, 0).
    const Step steps[] = {
        {"top and front left", Point(0, 0, 20), 0, 0, 1, Point(0, 0, 20), 1},
        {"X typed afterwards", Point(10, 0, 20), 3, 3, 1, Point(10, 0, 20), 331},
        {"middle and centre", Point(50, 25, 10), 2, 2, 2, Point(50, 25, 10), 222},
        {"typed only: stored exactly", Point(1.23456789, -7.5, 33.3), 3, 3, 3, Point(1.23456789, -7.5, 33.3), 333},
        // A field edited only with Backspace keeps its axis on the stock bound.
        {"anchored axes take the stock", Point(55, 44, 3), 1, 0, 0, Point(100, 0, 0), 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Without this the mark left by the previous step would satisfy the check at the end.
        op->MarkCalculated();
        ScriptedZeroDialog dialog(Answer(s.answered, s.x, s.y, s.z));
        EXPECT_TRUE(RunCommandJson("SetProgramZero3a"));
        EXPECT_TRUE(PointsNear(job().GetProgramZero(), s.zero));
        EXPECT_EQ(Codes(), s.codes);
        EXPECT_TRUE(op->NeedsCalculation());
    }
}

TEST_F(ProgramZeroCommand, TheDialogOpensOnTheJobsZeroAndStock)
{
    job().SetProgramZeroAnchors(2, 1, 0);
    prefs.SetBool("DisplayMM", false);
    ScriptedZeroDialog dialog([](ProgramZeroValues&) { return false; });
    EXPECT_FALSE(RunCommandJson("SetProgramZero3a"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const ProgramZeroValues& v = dialog.shown[0];
    // The codes 2, 1, 0 on the 100 x 50 x 20 stock are the middle of X, the back of Y and the
    // bottom.
    EXPECT_TRUE(PointsNear(v.zero, Point(50, 50, 0)));
    EXPECT_EQ(v.anchors[0] * 100 + v.anchors[1] * 10 + v.anchors[2], 210);
    EXPECT_TRUE(SameBox(v.stock, StockBox()));
    EXPECT_FALSE(v.displayMM);
}

TEST_F(ProgramZeroCommand, CancelLeavesZeroAnchorsAndToolpathsAsTheyWere)
{
    const Untouched before = Now();
    ScriptedZeroDialog dialog([](ProgramZeroValues& v) {
        v.zero = Point(1, 2, 3);
        // The point and a code are both altered before Cancel, so a dialog that wrote straight
        // into the job would be found out by either.
        v.anchors[0] = 3;
        return false;
    });
    EXPECT_FALSE(RunCommandJson("SetProgramZero3a"));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Codes(), 1);
    // The zero still follows the stock.
    SetStock(Point(0, 0, 0), Point(100, 50, 30));
    EXPECT_TRUE(PointsNear(job().GetProgramZero(), Point(0, 0, 30)));
}

TEST_F(ProgramZeroCommand, AFlipJobRunByNameDerivesItsBottomOrigin)
{
    LoadBox(true);
    // Set after the box is loaded as a flip job, so both origins below are measured on this block.
    SetStock(Point(0, 0, 0), Point(100, 50, 20));
    ScriptedZeroDialog dialog(Answer(Point(10, 5, 18), 3, 3, 3));
    EXPECT_TRUE(RunCommandJson("SetProgramZero3a"));
    ASSERT_EQ(job().GetSetupCount(), 2);
    // The top setup keeps the typed point. For the bottom one the block's centre in Y is 25 and
    // its height runs from 0 to 20, so Y is 50 - 5 = 45 and Z is 0 + 20 - 18 = 2.
    EXPECT_TRUE(PointsNear(job().GetSetup(0)->GetProgramZero().GetOrigin(), Point(10, 5, 18)));
    // (o.x, 2c.y - o.y, min z + max z - o.z)
    EXPECT_TRUE(PointsNear(job().GetSetup(1)->GetProgramZero().GetOrigin(), Point(10, 45, 2)));
}

TEST_F(ProgramZeroCommand, QuickFlipIsRefusedWithoutRunningAlsoWithoutAModel)
{
    // The pass without a model must give the same box and not \"No file loaded\", so the kind of
    // job has to be checked before the geometry.
    for (const bool withModel : {true, false}) {
        SCOPED_TRACE(withModel);
        if (!withModel)
            doc().SetGeometry(std::make_shared<CPolygonModel2>());
        job().MakeQuickFlipJob();
        platform().shown.clear();
        RecordingWindow window;
        ScriptedZeroDialog dialog;
        // The refusal still reports success; the missing panel refresh below is what shows that
        // the command never began.
        EXPECT_TRUE(RunCommandJson("SetProgramZero3a"));
        ASSERT_EQ(platform().shown.size(), 1u);
        // The box says where the zeros the converted job kept are, as each setup sees its block.
        EXPECT_EQ(platform().shown[0].message, L"Program Zero cannot be changed for Quick Flip jobs.\n\n"
                                               L"Top Setup: SW Corner, Bottom Z\nBottom Setup: NW Corner, Top Z");
        EXPECT_EQ(platform().shown[0].title, L"Warning");
        EXPECT_TRUE(dialog.shown.empty());
        // A command that ran refreshes the job panel when it ends; this one never began.
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "setup"), 0);
    }
}

TEST_F(ProgramZeroCommand, AnEmptyModelIsToldAndLeavesTheJob)
{
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    // Taken after the geometry is replaced, so the comparison covers the command and not the
    // preparation.
    const Untouched before = Now();
    ScriptedZeroDialog dialog;
    EXPECT_FALSE(RunCommandJson("SetProgramZero3a"));
    // at() throws when no message was shown, so the test fails cleanly instead of reading past the
    // end.
    EXPECT_EQ(platform().shown.at(0).message, L"No file loaded");
    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(FindCommand("SetProgramZero3a")->IsRunning());
}

}  // namespace
