// "SetJobType" run by name with the job-choice dialog answered by a script,
// and the two job rebuilds on jobs made in code.

#include <gtest/gtest.h>

#include "Command.h"
#include "brenvik/ReliefModel.h"
#include "commands/JobTypeReset.h"
#include "job_type_support.h"

namespace {

// The result is the command's own answer: the tests below get false without a usable model or when
// the dialog throws, and true otherwise, even when the dialog is closed without a choice.
bool RunSetJobType()
{
    json_value args;
    return CBrenvik::GetInstance().RunCommand("SetJobType", args);
}

bool SetJobTypeRunning() { return FindCommand("SetJobType")->IsRunning(); }

// Having no geometry at all stops the command before its menu refresh, unlike the empty model in
// the next test, which still gets that far.
TEST_F(JobTypeTest, WithoutAModelNothingRunsAndNothingIsRefreshed)
{
    // The answer is armed as a trap: were the dialog asked, the count would rise and the job would
    // be rebuilt.
    Answer(JobChoice::ThreeAxis);
    doc().SetGeometry(nullptr);
    ASSERT_FALSE(doc().GetGeometry());
    const std::string before = JobJson();
    EXPECT_FALSE(RunSetJobType());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(rebuiltFor.empty());
    EXPECT_FALSE(SetJobTypeRunning());
    EXPECT_EQ(JobJson(), before);
}

TEST_F(JobTypeTest, TheEmptyModelAsksNothingYetRebuildsTheMenus)
{
    Answer(JobChoice::ThreeAxis);
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    const std::string before = JobJson();
    EXPECT_FALSE(RunSetJobType());
    EXPECT_EQ(asked, 0);
    // The recorded number is the job kind the menus were rebuilt for, 0 for three axis and 1 for
    // flip; one entry means one rebuild.
    EXPECT_EQ(rebuiltFor, std::vector<int>{0});
    EXPECT_FALSE(SetJobTypeRunning());
    EXPECT_EQ(JobJson(), before);
}

TEST_F(JobTypeTest, ReliefsAndExtrudedDrawingsBecomeThreeAxisJobsWithoutAsking)
{
    auto drawing = PartWithSupport();
    // This flag alone makes the solid count as a drawing; the dialog is asked for polygon models
    // without it.
    drawing->SetIs2D(true);
    // A relief from a 40 x 30 picture, pitch 1, whose brightest point is 10 high.
    ReliefImage image(41, 31);
    // Pixel 20, 15 is the middle of 41 x 31, so the single peak stands clear of the picture's
    // edges.
    image.SetRGB(20, 15, 255, 255, 255);
    auto relief = std::make_shared<bvReliefModel>();
    ASSERT_TRUE(relief->SetImage(image, 1.0, 10.0, false, nullptr));
    for (const std::shared_ptr<CGeometry>& model : std::vector<std::shared_ptr<CGeometry>>{drawing, relief}) {
        SCOPED_TRACE(model == relief ? "relief" : "drawing");
        rebuiltFor.clear();
        asked = 0;
        doc().SetGeometry(model);
        // A flip job with two operations is the start, so that the change to one setup without
        // operations shows.
        MakeBusyJob(true);
        const std::string before = JobJson();
        int anchors[3];
        job().GetProgramZeroAnchors(anchors[0], anchors[1], anchors[2]);
        // Flip is deliberately the wrong outcome: if the dialog were consulted after all, the job
        // would not end up as three axis.
        Answer(JobChoice::Flip);
        EXPECT_TRUE(RunSetJobType());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(rebuiltFor, std::vector<int>{0});
        EXPECT_FALSE(SetJobTypeRunning());
        const BoundingBox box = model->GetBoundingBox(CoordFrame(), true);
        ASSERT_EQ(job().GetSetupCount(), 1);
        EXPECT_EQ(OpCount(), 0u);
        EXPECT_EQ(job().GetStock()->GetBoundingBox().min, box.min);
        EXPECT_EQ(job().GetStock()->GetBoundingBox().max, box.max);
        // Zero lies at the low X, low Y corner on top of the part, and the maximum depth reaches
        // from there to its underside.
        EXPECT_EQ(job().GetProgramZero(), Point(box.min.x, box.min.y, box.max.z));
        EXPECT_NEAR(job().GetMaxDepth(), box.max.z - box.min.z, 1e-9);
        EXPECT_GT(job().GetMaxDepth(), 0.0);
        ExpectSettingsKept(job());

        // Nobody chose the reset, so one undo step gives the job back.
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(job().IsFlipJob());
        EXPECT_EQ(JobJson(), before);
        EXPECT_EQ(OpCount(), 2u);
        int after[3];
        job().GetProgramZeroAnchors(after[0], after[1], after[2]);
        // Copied into vectors because plain arrays would be compared by address.
        EXPECT_EQ(std::vector<int>(after, after + 3), std::vector<int>(anchors, anchors + 3));
        EXPECT_EQ(rebuiltFor, (std::vector<int>{0, 1})) << "the menus follow the kind given back";
    }
}

// Every choice from every kind of job: the two rebuilds, the hand-over to
// quick flip, and the close box. Choosing the kind the job has rebuilds it too.
TEST_F(JobTypeTest, EachChoiceFromEachJobKind)
{
    struct Case {
        JobChoice choice;
        bool startFlip;
    };
    for (const Case c : {Case{JobChoice::ThreeAxis, false}, Case{JobChoice::ThreeAxis, true},
                         Case{JobChoice::Flip, false}, Case{JobChoice::Flip, true}, Case{JobChoice::QuickFlip, false},
                         Case{JobChoice::QuickFlip, true}, Case{JobChoice::None, false}, Case{JobChoice::None, true}}) {
        SCOPED_TRACE(testing::Message() << "choice " << static_cast<int>(c.choice) << " from flip " << c.startFlip);
        MakeBusyJob(c.startFlip);
        // The quick flip cases leave a command queued that nothing here runs; without this the
        // next case would find it too.
        CBrenvik::GetInstance().ClearQueue();
        rebuiltFor.clear();
        asked = 0;
        const std::string before = JobJson();
        // Read after MakeBusyJob, so that building the start job is not counted as a step of the
        // command.
        const std::size_t undoBefore = doc().GetUndoCount();
        Answer(c.choice);
        EXPECT_TRUE(RunSetJobType());
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(SetJobTypeRunning());
        ExpectSettingsKept(job());
        const auto& queue = CBrenvik::GetInstance().GetQueue();
        if (c.choice == JobChoice::ThreeAxis || c.choice == JobChoice::Flip) {
            const bool flip = c.choice == JobChoice::Flip;
            ExpectFreshJob(job(), flip);
            // The menus follow the kind chosen, not the kind the job started with.
            EXPECT_EQ(rebuiltFor, std::vector<int>{flip ? 1 : 0});
            EXPECT_TRUE(queue.empty());
            // The operations went with the old setups: one undo step gives them back.
            EXPECT_EQ(doc().GetUndoCount(), undoBefore + 1);
            ASSERT_TRUE(doc().Undo());
            EXPECT_EQ(JobJson(), before);
            EXPECT_EQ(OpCount(), c.startFlip ? 2u : 1u);
            EXPECT_EQ(job().GetKind(), c.startFlip ? 1 : 0);
        } else {
            // Closing the box and handing over to quick flip both leave the job and the undo list
            // alone, yet the menus are rebuilt once, for the unchanged kind.
            EXPECT_EQ(doc().GetUndoCount(), undoBefore);
            EXPECT_EQ(JobJson(), before);
            EXPECT_EQ(OpCount(), c.startFlip ? 2u : 1u);
            EXPECT_EQ(rebuiltFor, std::vector<int>{c.startFlip ? 1 : 0});
            if (c.choice == JobChoice::QuickFlip) {
                // Quick flip is only queued here; it starts when the queue is next run, after this
                // command has ended.
                ASSERT_EQ(queue.size(), 1u);
                EXPECT_EQ(queue[0].first, "QuickFlip");
                EXPECT_FALSE(queue[0].second.IsDefined());
            } else {
                EXPECT_TRUE(queue.empty());
            }
        }
    }
}

// A failure inside the dialog still ends the command and rebuilds the menus,
// so later commands are not refused as if it were still running.
TEST_F(JobTypeTest, AFailureInTheDialogEndsTheCommand)
{
    // The exception must not reach the caller: RunCommand turns it into a false result.
    SetJobChoiceRunner([](CBrenvikDoc*) -> JobChoice { throw std::runtime_error("picture folder gone"); });
    EXPECT_FALSE(RunSetJobType());
    EXPECT_FALSE(SetJobTypeRunning());
    EXPECT_EQ(rebuiltFor, std::vector<int>{0});
    // Replaces the throwing runner, so the second run shows that nothing of the failed one is left
    // in the way.
    Answer(JobChoice::Flip);
    EXPECT_TRUE(RunSetJobType());
    ExpectFreshJob(job(), true);
}

TEST_F(JobTypeTest, TheResetsFitTheJobToThePartWhateverItWas)
{
    for (const bool startFlip : {false, true})
        for (const bool toFlip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "from flip " << startFlip << " to flip " << toFlip);
            MakeBusyJob(startFlip);
            const std::size_t undoBefore = doc().GetUndoCount();
            EXPECT_TRUE(toFlip ? ResetToFlipJob(&doc()) : ResetToThreeAxisJob(&doc()));
            ExpectFreshJob(job(), toFlip);
            ExpectSettingsKept(job());
            // Called directly, the resets record no undo step; the step counted in the test above
            // comes from the command around them.
            EXPECT_EQ(doc().GetUndoCount(), undoBefore);
        }
}

TEST(JobTypeCommand, AnswersLikeItsRowAndIsGreyedForReliefs)
{
    CCAMCommand* command = FindCommand("SetJobType");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->EnabledFor3Axis());
    EXPECT_TRUE(command->EnabledForFlip());
    EXPECT_TRUE(command->EnabledForPolygonModel());
    // Greying concerns the menus only: run by name on a relief, as in the test above, the command
    // still works and answers true.
    EXPECT_FALSE(command->EnabledForRelief());
    EXPECT_FALSE(command->AllowWhileBusy());
}

}  // namespace
