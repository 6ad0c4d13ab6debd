// Scaling the model by factors and to a measured size, run by name with the
// dialog, the machine question, the axis question and the length prompt scripted.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "command_fixtures.h"
#include "commands/CMDScale.h"
#include "commands/CMDSetGeometrySize.h"
#include "commands/dlgScale.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "scale_fixtures.h"

namespace {

// Runs the scaling command with its dialog replaced by a queue of answers. Each showing takes one
// entry from answers and first notes the factors it was offered in shownWith, so a test can check
// both how often the dialog came up and what it held.
class ScaleCommandTest : public ScaleFixture {
protected:
    void SetUp() override
    {
        ScaleFixture::SetUp();
        // The runner captures this fixture, so TearDown has to take it out again before the object
        // is gone.
        SetScaleDialogRunner([this](ScaleFactors& factors) {
            shownWith.push_back(factors);
            // An empty queue counts as Cancel: a command that asks more often than scripted ends
            // instead of looping.
            if (answers.empty())
                return int(wxID_CANCEL);
            const ScaleFactors answer = answers.front();
            answers.pop_front();
            if (answer.x == kCancel)
                return int(wxID_CANCEL);
            factors = answer;
            return CdlgScale::kAccepted;
        });
    }
    void TearDown() override
    {
        SetScaleDialogRunner({});
        ScaleFixture::TearDown();
    }

    // Compared with x alone, so the y and z of a cancelling entry are not looked at.
    static constexpr double kCancel = -12345;
    std::deque<ScaleFactors> answers;
    std::vector<ScaleFactors> shownWith;
};

TEST_F(ScaleCommandTest, AnEmptyModelIsRefusedWithAWarning)
{
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    answers = {{2, 2, 2}};
    EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
    EXPECT_TRUE(shownWith.empty());
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No file loaded");
    EXPECT_EQ(platform().shown[0].title, L"Warning");
}

TEST_F(ScaleCommandTest, OneUndoableEditScalesEverythingAboutTheOriginAndUndoGivesItBack)
{
    const JobPicture before = Picture();
    RecordingWindow window;
    answers = {{2, 2, 2}};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    ASSERT_EQ(shownWith.size(), 1u);
    EXPECT_EQ(shownWith[0].x, 1.0);

    const JobPicture after = Picture();
    ExpectScaled(before, after, 2, 2, 2);
    // One Undo below has to bring back the whole picture, so the edit may add exactly one entry.
    EXPECT_EQ(doc().GetUndoCount(), before.undoCount + 1);
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.front(), "undo");  // by the edit itself, before the command ends
    for (const auto& op : AllOps())
        EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_FALSE(FindCommand("ScaleGeometry")->IsRunning());

    ASSERT_TRUE(doc().Undo());
    ExpectSame(Picture(), before);
}

TEST_F(ScaleCommandTest, SeparateFactorsScaleOneAxisOnly)
{
    const JobPicture before = Picture();
    answers = {{1, 1, 0.5}};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    ExpectScaled(before, Picture(), 1, 1, 0.5);
}

TEST_F(ScaleCommandTest, TheFitIsCheckedBySizeAndNoAsksForOtherFactors)
{
    // 200 mm long on 250 mm of X travel.
    LoadModel(Point(0, 0, -20), Point(200, 50, 0));
    UseMachineWithTravel(250, 300, 100);
    answers = {{1, 1, 1}};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());

    const JobPicture before = Picture();
    // 200 mm times 1.5 is 300 mm, past the 250 mm of travel. No brings the dialog back, which is
    // why two sets of factors are queued; Yes then lets the second set through.
    ModalRecorder::Get().answers = {wxID_NO, wxID_YES};
    answers = {{1.5, 1.5, 1.5}, {1.5, 1.5, 1.5}};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 2u);
    for (const auto& shown : ModalRecorder::Get().shown) {
        EXPECT_EQ(shown.message, L"The geometry will be larger than your machine.  Continue?");
        EXPECT_EQ(shown.caption, L"Warning");
    }
    ASSERT_EQ(shownWith.size(), 3u);
    EXPECT_EQ(shownWith[2].x, 1.5);  // shown again with the factors last entered
    ExpectScaled(before, Picture(), 1.5, 1.5, 1.5);

    // Small but far from the origin: it fits.
    ModalRecorder::Get().shown.clear();
    // Scaled by 2 the box is 20 mm wide although it ends at 10020 mm, so comparing positions with
    // the 250 mm of travel would wrongly ask.
    LoadModel(Point(5000, 5000, 0), Point(5010, 5010, 10));
    answers = {{2, 2, 2}};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}

TEST_F(ScaleCommandTest, RefusedFactorsAndCancelChangeNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The last two would carry the model beyond any job's reach, or beyond single precision.
    const ScaleFactors refused[] = {{0, 0, 0},          {1, 1, 0}, {-1, 1, 1}, {inf, 1, 1}, {1, std::nan(""), 1},
                                    {1, 1, 12345678901234567.0}, {1e308, 1, 1}};
    const JobPicture before = Picture();
    for (const ScaleFactors& f : refused) {
        SCOPED_TRACE(std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.z));
        platform().shown.clear();
        answers = {f};
        EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].title, L"Error");
        ExpectSame(Picture(), before);
    }
    answers = {{kCancel, 0, 0}};
    EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
    ExpectSame(Picture(), before);
}

// A factor's range follows from how far the model reaches along its axis: 200
// mm in X may grow to the 100 m any job position is held to.
TEST_F(ScaleCommandTest, AFactorBeyondAnyJobsReachIsNamedWithItsRange)
{
    // 100000 mm / 200 mm = 500 is the largest X factor; 500.0001 would reach 100000.02 mm. The
    // excess is in the fourth decimal, the last one the message prints.
    LoadModel(Point(0, 0, -20), Point(200, 50, 0));
    const JobPicture before = Picture();
    answers = {{500.0001, 1, 1}};
    EXPECT_FALSE(RunCommandJson("ScaleGeometry"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"X must be between '0.0000' and '500.0000'");
    ExpectSame(Picture(), before);
}

// ---------------------------------------------------------------------------

class SetSizeTest : public ScaleFixture {
protected:
    void SetUp() override
    {
        ScaleFixture::SetUp();
        // Both questions are scripted here: the axis comes from a field that stays as set, the
        // length from a queue that is used up. Each lambda holds this fixture, so TearDown
        // replaces them with an empty set.
        SetGeometrySizeQuestions({[this] {
                                      ++axisQuestions;
                                      return axis;
                                  },
                                  [this](const std::wstring& prompt, double& mm, double minMM, double maxMM,
                                         double minInch, double maxInch) {
                                      // Noted before mm is overwritten, so shown keeps the current
                                      // size the command offered.
                                      asked.push_back({prompt, mm, minMM, maxMM, minInch, maxInch});
                                      if (lengths.empty())
                                          return false;
                                      mm = lengths.front();
                                      lengths.pop_front();
                                      return true;
                                  }});
    }
    void TearDown() override
    {
        SetGeometrySizeQuestions({});
        ScaleFixture::TearDown();
    }

    struct Asked {
        std::wstring prompt;
        double shown, minMM, maxMM, minInch, maxInch;
    };
    // 0, 1 and 2 stand for X, Y and Z; the tests use -1 for an answer that picks none.
    int axis = 0;
    int axisQuestions = 0;
    std::deque<double> lengths;
    std::vector<Asked> asked;
};

TEST_F(SetSizeTest, TheChosenAxisGetsTheEnteredSizeAndTheOthersFollow)
{
    LoadModel(Point(10, 0, -10), Point(60, 20, 0));  // 50 mm wide
    const JobPicture before = Picture();
    // The size is the width, 60 - 10 = 50 mm, not the far end at 60; 100 / 50 gives the factor 2
    // for all three axes.
    lengths = {100};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, L"Set new size (X)");
    EXPECT_NEAR(asked[0].shown, 50, 1e-12);
    // The two pairs of limits are set separately, not converted: 0.001 in is 0.0254 mm and 1000 in
    // is 25400 mm.
    EXPECT_EQ(asked[0].minMM, 0.01);
    EXPECT_EQ(asked[0].maxMM, 10000);
    EXPECT_EQ(asked[0].minInch, 0.001);
    EXPECT_EQ(asked[0].maxInch, 1000);
    ExpectScaled(before, Picture(), 2, 2, 2);
    // The view is refitted through a queued command, so the test finds it waiting in the queue.
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueue().front().first, "FitToWindow");
    ASSERT_TRUE(doc().Undo());
    ExpectSame(Picture(), before);

    axis = 2;
    // The undo above restored the 10 mm depth, so 5 / 10 gives 0.5 and before still serves as the
    // reference.
    lengths = {5};
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));
    EXPECT_EQ(asked.back().prompt, L"Set new size (Z)");
    ExpectScaled(before, Picture(), 0.5, 0.5, 0.5);
}

TEST_F(SetSizeTest, SupportsDoNotCountInTheCurrentSize)
{
    LoadModel(Point(0, 0, 0), Point(50, 20, 10));
    // With the support counted the X size would be 80 mm instead of 50.
    AddSupport(Point(50, 0, 0), Point(80, 20, 5));
    axis = 0;
    ASSERT_TRUE(RunCommandJson("SetGeometrySize"));  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].shown, 50, 1e-12);
}

TEST_F(SetSizeTest, CancelAndOtherAnswersChangeNothingAFlatAxisIsRefused)
{
    const JobPicture before = Picture();
    axis = -1;
    // Cancelling either question still counts as success here, unlike Cancel in the scale dialog,
    // which makes the command fail.
    EXPECT_TRUE(RunCommandJson("SetGeometrySize"));
    EXPECT_TRUE(asked.empty());
    axis = 1;
    EXPECT_TRUE(RunCommandJson("SetGeometrySize"));  // the length prompt cancelled
    EXPECT_EQ(asked.size(), 1u);
    ExpectSame(Picture(), before);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);

    LoadFlatModel();
    const JobPicture flat = Picture();
    // A flat model has no Z size to divide the new length by, so no factor exists. The length is
    // queued to show that the refusal does not wait for it.
    axis = 2;
    lengths = {10};
    EXPECT_FALSE(RunCommandJson("SetGeometrySize"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(asked.size(), 1u);  // refused before the prompt
    ExpectSame(Picture(), flat);

    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    platform().shown.clear();
    EXPECT_FALSE(RunCommandJson("SetGeometrySize"));
    EXPECT_EQ(platform().shown.at(0).message, L"No file loaded");
    // Asked for -1, Y and Z; the empty model was refused before the axis question.
    EXPECT_EQ(axisQuestions, 3);
}

}  // namespace
