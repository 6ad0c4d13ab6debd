// "SmoothBitmap" headless: the smoothness dialog answered through the relief
// library's hook, a scripted progress display, and the one undo step.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "brenvik/ReliefUi.h"
#include "brenvik/RopSmoothRelief.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "commands/CMDSmoothBitmap.h"
#include "place_part_fixtures.h"
#include "relief_edit_fixtures.h"

namespace {

// Drops the record of the heights it replaced, as a faulty operation might.
class SmoothingWithoutUndo : public bvRopSmoothRelief {
public:
    // Level 50 and at most 20 passes, in the order of the base class's arguments.
    SmoothingWithoutUndo() : bvRopSmoothRelief(50, 20) {}
    bool Apply(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo, std::shared_ptr<bvProgressBar> p) override
    {
        // The base class does the whole smoothing first, so the heights really change. Only then
        // is the caller's undo pointer emptied through the reference, and the result still reports
        // success.
        const bool done = bvRopSmoothRelief::Apply(model, undo, std::move(p));
        undo.reset();
        return done;
    }
};

class SmoothBitmap : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        savedUi = GetReliefUi();
        // Starts from a copy of the current hooks, so those not replaced below stay as they were.
        ReliefUi ui = savedUi;
        ui.editSmoothLevel = [this](const std::wstring& title, int& level) {
            titles.push_back(title);
            offered.push_back(level);
            // No answer plays a cancelled dialog; level is left as it was offered.
            if (!answer)
                return false;
            level = *answer;
            return true;
        };
        ui.refreshView = nullptr;
        ui.focusMainFrame = nullptr;
        SetReliefUi(ui);
        SetSmoothProgressFactory([this](const std::wstring& title) {
            progressTitles.push_back(title);
            // Kept in the fixture as well, so a test can read the reports after the command has
            // finished. A second run replaces it.
            progress = std::make_shared<ScriptedProgress>(stopAt);
            return progress;
        });
        SetSmoothOperationFactory([this] {
            auto made = std::make_shared<bvRopSmoothRelief>(bvRopSmoothRelief::kDefaultLevel,
                                                            bvRopSmoothRelief::kMaxIterations);
            operation = made;
            return made;
        });
        relief = SteppedRelief();
        doc->SetGeometry(relief);
        op = CreateMachineOp("drilling");
        doc->GetJob()->AddMachineOp(op);
        // Marked last, after the geometry is set and the operation added, so that NeedsCalculation
        // can only turn true through what the test does.
        op->MarkCalculated();
    }
    void TearDown() override
    {
        // The factories and the dialog hook capture this, so they must be gone before the fixture
        // is destroyed.
        SetSmoothOperationFactory({});
        SetSmoothProgressFactory({});
        SetReliefUi(savedUi);
        PlacePartDoc::TearDown();
    }

    ReliefUi savedUi;
    std::optional<int> answer = 50;
    // The reported pass count at which the run is to stop: 0 stops before the first pass, 20 after
    // twenty passes. The default matches no report, as these start at 0.
    int stopAt = -1;
    std::vector<std::wstring> titles, progressTitles;
    std::vector<int> offered;
    std::shared_ptr<ScriptedProgress> progress;
    std::shared_ptr<bvRopSmoothRelief> operation;
    std::shared_ptr<bvReliefModel> relief;
    std::shared_ptr<CMachineOp> op;
};

TEST_F(SmoothBitmap, OkSmoothsReportsEveryTenPassesAndUndoesBitForBit)
{
    const auto before = Heights(*relief);
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    EXPECT_EQ(titles, std::vector<std::wstring>{L"Smooth Bitmap"});
    EXPECT_EQ(offered, std::vector<int>{50}) << "the dialog starts at 50";
    EXPECT_EQ(operation->GetLevel(), 50);
    EXPECT_EQ(progressTitles, std::vector<std::wstring>{L"Smooth Relief"});
    EXPECT_EQ(progress->message, L"Smoothing Relief");
    EXPECT_EQ(progress->rangeMax, 500);
    ASSERT_FALSE(progress->reports.empty());
    // Report i carries 10 * i: 0 before the first pass, then 10, 20 and so on. The number of
    // reports is left open, since only the spacing matters here.
    for (std::size_t i = 0; i < progress->reports.size(); ++i)
        EXPECT_EQ(progress->reports[i], static_cast<int>(10 * i));
    EXPECT_NE(Heights(*relief), before);
    EXPECT_TRUE(op->NeedsCalculation());
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Smooth Relief");

    ASSERT_TRUE(doc->Undo());
    // The heights are compared for exact equality, so undo has to bring back the stored values and
    // not compute them again.
    EXPECT_EQ(Heights(*relief), before);
}

TEST_F(SmoothBitmap, TheSliderTopIsLevelNinetyNine)
{
    answer = 100;
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    // The factory builds the operation with its default level, so 99 also shows that the dialog's
    // answer was passed on.
    EXPECT_EQ(operation->GetLevel(), 99);
}

TEST_F(SmoothBitmap, TwoRunsUndoTheNewerGivesTheFirst)
{
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    const auto afterFirst = Heights(*relief);
    // A different level for the second run; the heights after the first run are what its undo must
    // restore.
    answer = 90;
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    EXPECT_NE(Heights(*relief), afterFirst);
    ASSERT_TRUE(doc->Undo());
    // The newer record must hold the heights as the first run left them, not those of the
    // untouched relief.
    EXPECT_EQ(Heights(*relief), afterFirst);
}

TEST_F(SmoothBitmap, StoppingKeepsThePartialResultAndItsUndo)
{
    const auto before = Heights(*relief);
    stopAt = 0;
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    EXPECT_EQ(progress->reports, std::vector<int>{0});
    EXPECT_EQ(Heights(*relief), before) << "stopped before the first pass";
    EXPECT_EQ(doc->GetUndoCount(), 1u) << "still one step";
    EXPECT_TRUE(op->NeedsCalculation());

    stopAt = 20;
    // The first run left the operation needing calculation, so it is marked again to let the
    // second run prove its own effect.
    op->MarkCalculated();
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    // The stop takes effect at the report that reaches 20, so that report is still in the list and
    // none follows it.
    EXPECT_EQ(progress->reports, (std::vector<int>{0, 10, 20}));
    EXPECT_NE(Heights(*relief), before) << "twenty passes were kept";
    EXPECT_TRUE(op->NeedsCalculation());
    ASSERT_EQ(doc->GetUndoCount(), 2u);
    ASSERT_TRUE(doc->Undo());
    // One undo is enough: the earlier run stopped before its first pass, so the heights before the
    // second run were the original ones.
    EXPECT_EQ(Heights(*relief), before);
}

TEST_F(SmoothBitmap, RefusalsAndCancelChangeNothing)
{
    const auto before = Heights(*relief);
    answer.reset();
    EXPECT_FALSE(RunCommandJson("SmoothBitmap"));
    EXPECT_EQ(Heights(*relief), before);
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    EXPECT_TRUE(platform().shown.empty()) << "a cancel is silent";
    EXPECT_TRUE(progressTitles.empty());

    for (bool empty : {true, false}) {
        // First a document without any mesh, then one with a plain box; neither is a relief.
        Load(empty ? std::vector<std::vector<CFace2>>{} : std::vector<std::vector<CFace2>>{BoxMesh(Point(), Point(1, 1, 1))});
        platform().shown.clear();
        // The answer is still empty, which would end the command silently at the dialog. The
        // message therefore shows that the geometry is checked before the dialog opens.
        EXPECT_FALSE(RunCommandJson("SmoothBitmap"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"Geometry is not bitmap or relief");
        EXPECT_EQ(platform().shown[0].title, L"Error");
    }
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

TEST_F(SmoothBitmap, ASmoothingThatCannotBeUndoneIsReported)
{
    // Replaces the fixture's factory, so operation stays null in this test.
    SetSmoothOperationFactory([] { return std::make_shared<SmoothingWithoutUndo>(); });
    EXPECT_FALSE(RunCommandJson("SmoothBitmap"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    EXPECT_TRUE(op->NeedsCalculation()) << "the heights did change";
    // The failing path must end the command's running state too.
    EXPECT_FALSE(FindCommand("SmoothBitmap")->IsRunning());
}

TEST_F(SmoothBitmap, TheSixteenthStepDropsTheOldest)
{
    // Fifteen records fill the list, and the command then adds the sixteenth.
    for (int i = 0; i < 15; ++i)
        doc->PushUndo(bvUndoFunction::Create(L"older", [] { return true; }));
    // The older records share one name, so the record itself is kept for the comparison. Holding
    // it also keeps its address from being reused after it is dropped.
    const auto oldest = doc->GetUndoRecord(0);
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    EXPECT_EQ(doc->GetUndoCount(), CBrenvikDoc::kUndoLimit);
    EXPECT_NE(doc->GetUndoRecord(0), oldest);
    EXPECT_EQ(doc->GetUndoRecord(CBrenvikDoc::kUndoLimit - 1)->GetName(), L"Smooth Relief");
}

}  // namespace
