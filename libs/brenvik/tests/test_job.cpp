/*
 * Drives CJob through its public calls and checks the setups, operations and output that result.
 * Tests build a job, give it a stock, a program zero and operations made from TestOp3D, then
 * rebuild it as a three-axis, flip or quick flip job, or run Calculate and WriteToolpaths. Setup 0
 * is the top and setup 1, present after a flip, the bottom, which works in a frame turned over and
 * on its own copies of the operations. TestOp3D stands for real toolpath generation: a test hands
 * it moves or a generator function, and RecordingOutput keeps the calls a write makes as text to
 * compare.
 */
#include "brenvik/Job.h"
#include "bv/json.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/Stock.h"
#include "recording_output.h"
#include "test_ops.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {


// One corner lies at the origin, so x, y and z are the sizes and also the coordinates of the far
// corner, which the expected zeros below rely on.
std::shared_ptr<CStock> Block(double x, double y, double z)
{
    return MakeRectStock(Point(0, 0, 0), Point(x, y, z));
}


} // namespace

TEST(Job, NewJobAndDescriptionsOfEachKind)
{
    CJob job;
    ASSERT_EQ(job.GetSetupCount(), 1);
    EXPECT_EQ(job.GetSetupName(0), L"Top Setup");
    EXPECT_TRUE(job.Is3AxisJob());
    EXPECT_EQ(Anchors(job), (std::vector<int>{0, 0, 1}));
    // -1 means that no height was set: it is still read back in the safe height test below, while
    // GetSafeZ there answers with a default clearance.
    EXPECT_EQ(job.GetRetractHeight(), -1.0);
    EXPECT_EQ(job.GetTolerance(), 0.025);
    EXPECT_EQ(job.GetMachineMargin(), 8.0);
    EXPECT_FALSE(job.GetMachineWholeStock());
    EXPECT_EQ(job.GetMaxDepth(), 12.7);
    EXPECT_TRUE(job.CanSetProgramZero());
    EXPECT_EQ(job.GetDescription(), L"3-Axis Job");

    job.MakeFlipJob();
    EXPECT_EQ(job.GetDescription(), L"Two-Side Milling Job");
    EXPECT_TRUE(job.IsFlipJob() && job.IsFlip());
    EXPECT_EQ(job.GetSetupName(1), L"Bottom Setup");

    // The same job object is rebuilt, so the flip state must go as the quick flip state comes. The
    // description falls back to the three-axis text although there are two setups, so it cannot be
    // used to tell how many there are.
    job.MakeQuickFlipJob();
    EXPECT_EQ(job.GetDescription(), L"3-Axis Job");
    EXPECT_FALSE(job.IsFlipJob());
    EXPECT_TRUE(job.IsQuickFlipJob() && job.IsQuickFlip());
    EXPECT_EQ(job.GetSetupCount(), 2);
}

TEST(Job, RebuildsKeepDepthAndOnlyTheFlipKeepsTheStock)
{
    CJob job;
    const auto stock = Block(100, 50, 20);
    job.SetStock(stock);
    job.SetMaxDepth(-7.5);  // stored as its absolute value
    job.SetTolerance(0.1);
    job.SetProgramZeroAnchors(2, 2, 1);

    job.MakeFlipJob();
    ASSERT_EQ(job.GetSetupCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Compares pointers: both setups hold the very stock object given to the job, not equal
        // copies.
        EXPECT_EQ(job.GetSetup(i)->GetStock(), stock);
        EXPECT_EQ(job.GetSetup(i)->GetMaxDepth(), 7.5);
    }
    // The bottom frame is the top one turned half way round about X: X stays while Y and Z change
    // sign, which keeps the frame right-handed.
    const ProgramZero bottom = job.GetSetup(1)->GetProgramZero();
    ExpectPoint(bottom.GetXAxis(), Point(1, 0, 0));
    ExpectPoint(bottom.GetYAxis(), Point(0, -1, 0));
    ExpectPoint(bottom.GetZAxis(), Point(0, 0, -1));

    job.Make3AxisJob();
    ASSERT_EQ(job.GetSetupCount(), 1);
    EXPECT_EQ(job.GetMaxDepth(), 7.5);
    EXPECT_NE(job.GetStock(), stock);  // the new setup's own default stock
    // The anchors outlive the rebuild even though the stock they were set on does not.
    EXPECT_EQ(Anchors(job), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(job.GetTolerance(), 0.1);
}

// What a setup calculates with is what a save writes: the margin, the whole-stock
// flag and the tolerance reach every setup a new job or a rebuild makes, so a job
// reopened from its file (whose reader sets them again) calculates the same.
TEST(Job, EverySetupARebuildMakesCarriesTheJobsSettings)
{
    // Compares with what the job reports rather than with fixed numbers, since setting the
    // whole-stock flag also changes the margin: in the run with true the job's margin is 0, not
    // the 3.5 set before it.
    const auto carries = [](CJob& job, const char* what) {
        for (const auto& setup : job.GetSetups()) {
            EXPECT_EQ(setup->GetMachineEntireStock(), job.GetMachineWholeStock()) << what;
            EXPECT_EQ(setup->GetMachineMargin(), job.GetMachineMargin()) << what;
        }
    };
    CJob fresh;
    carries(fresh, "a new job");
    for (const bool whole : {false, true}) {
        CJob job;
        job.SetMachineMargin(3.5);
        job.SetMachineWholeStock(whole);
        job.SetTolerance(0.1);
        job.MakeFlipJob();
        carries(job, "flip");
        job.MakeQuickFlipJob();
        carries(job, "quick flip");
        job.Make3AxisJob();
        carries(job, "three-axis");
        // An operation added afterwards takes the job's tolerance.
        auto op = std::make_shared<TestOp3D>();
        job.AddMachineOp(op);
        EXPECT_DOUBLE_EQ(op->GetTolerance().GetMM(), 0.1);
    }
}

TEST(Job, ProgramZeroAnchorsAndTheMirroredBottomZero)
{
    CJob job;
    job.MakeFlipJob();
    job.SetStock(Block(100, 50, 20));

    job.SetProgramZero(Point(0, 0, 20));
    // The zero moves to the opposite side of the 100 x 50 x 20 block in Y and Z: Y goes from 0 to
    // 50 and Z from 20 to 0, while X stays at 0.
    ExpectPoint(job.GetSetup(1)->GetProgramZero().GetOrigin(), Point(0, 50, 0));
    // Setting a point outright turns the three anchors into 3, the explicit kind, so a point set
    // by hand is not tied to a side of the stock.
    EXPECT_EQ(Anchors(job), (std::vector<int>{3, 3, 3}));

    ASSERT_TRUE(job.SetProgramZeroAnchors(2, 2, 1));
    // Anchor 2 is the middle and 1 the maximum: 100 / 2, 50 / 2 and the top at 20.
    ExpectPoint(job.GetProgramZero(), Point(50, 25, 20));
    EXPECT_EQ(Anchors(job), (std::vector<int>{2, 2, 1}));

    // The new stock runs from 10 to 30 in X, 10 to 50 in Y and 0 to 5 in Z, so the kept anchors 2,
    // 2, 1 give 20, 30 and 5.
    job.SetStock(MakeRectStock(Point(10, 10, 0), Point(30, 50, 5)));  // anchors applied again
    ExpectPoint(job.GetProgramZero(), Point(20, 30, 5));

    // An explicit axis keeps its coordinate, an unknown anchor gives the minimum.
    ASSERT_TRUE(job.SetProgramZeroAnchors(7, 3, 2));
    // X takes the minimum, 10, for the unknown 7; Y keeps the 30 it had; Z is the middle of 0 to
    // 5.
    ExpectPoint(job.GetProgramZero(), Point(10, 30, 2.5));

    job.SetProgramZero(Point(1, 2, 3));
    EXPECT_EQ(Anchors(job), (std::vector<int>{3, 3, 3}));
}

TEST(Job, MarginWholeStockAndToleranceInvalidation)
{
    CJob job;
    auto op = std::make_shared<TestOp3D>();
    job.AddMachineOp(op);
    // Puts the operation back to the calculated state, so that each check below sees the effect of
    // the one setter called after it.
    const auto calculated = [&] {
        op->MarkCalculated();
        return op;
    };

    calculated();
    // 8.0 is the margin a new job already has, and an unchanged margin leaves toolpaths valid. The
    // tolerance differs: setting it to its own value still invalidates them.
    job.SetMachineMargin(8.0);
    EXPECT_FALSE(op->NeedsCalculation());
    job.SetTolerance(job.GetTolerance());
    EXPECT_TRUE(op->NeedsCalculation());

    calculated();
    job.SetMachineMargin(3.0);
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_EQ(job.GetSetup(0)->GetMachineMargin(), 3.0);

    job.SetMachineWholeStock(true);
    EXPECT_EQ(job.GetMachineMargin(), 0.0);
    EXPECT_TRUE(job.GetSetup(0)->GetMachineEntireStock());
    // Clearing the flag does not bring back the margin of 3.0 that setting it wiped out, so a
    // caller who wants one has to set it again.
    job.SetMachineWholeStock(false);
    EXPECT_EQ(job.GetMachineMargin(), 0.0);
    EXPECT_FALSE(job.GetSetup(0)->GetMachineEntireStock());
    job.SetMachiningMargin(2.0);
    EXPECT_EQ(job.GetMachiningMargin(), 2.0);
}

TEST(Job, OperationsInAFlipJobAreCopiedFoundAndRemovedByUuid)
{
    CJob job;
    job.MakeFlipJob();
    job.SetTolerance(0.05);
    auto op = std::make_shared<TestOp3D>();
    EXPECT_TRUE(job.AddMachineOp(op));
    EXPECT_NEAR(op->GetTolerance().GetMM(), 0.05, 1e-12);

    const auto bottom = job.GetSetup(1)->GetOps();
    ASSERT_EQ(bottom.size(), 1u);
    // The bottom setup holds a separate object with the same UUID, and that UUID is what ties the
    // two together. A search by it gives the top setup's object, not the copy.
    EXPECT_NE(bottom[0], op);
    EXPECT_EQ(bottom[0]->GetUUID(), op->GetUUID());
    EXPECT_EQ(FindMachineOp(job, op->GetUUID()), op);
    EXPECT_EQ(FindMachineOp(job, "no such"), nullptr);

    // Adding the edited operation again replaces the bottom copy, not appends.
    op->SetRPM(1234);
    EXPECT_FALSE(job.AddMachineOp(op));
    ASSERT_EQ(job.GetSetup(1)->GetOpCount(), 1u);
    EXPECT_EQ(job.GetSetup(1)->GetOp(0)->GetRPM(), 1234);

    op->SetSelected(false);
    SelectAllMachineOps(job);
    EXPECT_TRUE(op->IsSelected());

    // The bottom copy goes too, so it is never calculated or written again.
    EXPECT_TRUE(job.RemoveMachineOp(op));
    EXPECT_EQ(job.GetSetup(0)->GetOpCount(), 0u);
    EXPECT_EQ(job.GetSetup(1)->GetOpCount(), 0u);
    EXPECT_FALSE(job.RemoveMachineOp(op));
}

TEST(Job, SetupIndicesOutsideTheListAreRefused)
{
    CJob job;
    RecordingOutput out;
    // A new job has one setup, so 1 is the first index past its end; after the flip below that
    // becomes 2.
    for (int index : {-1, 1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(job.GetSetup(index), nullptr);
        EXPECT_EQ(job.GetSetupName(index), L"");
        EXPECT_FALSE(job.WriteToolpaths(index, &out, nullptr));
    }
    job.MakeFlipJob();
    EXPECT_FALSE(job.WriteToolpaths(2, &out, nullptr));
    // The refusal comes before anything is sent to the output.
    EXPECT_TRUE(out.calls.empty());
}

TEST(Job, SafeHeightNeverLiesBelowTheStockTop)
{
    CJob job;
    job.SetStock(MakeRectStock(Point(0, 0, -20), Point(100, 50, 0)));
    job.SetProgramZeroAnchors(0, 0, 1);
    // Unset: the default clearance, not 1 mm inside the stock.
    EXPECT_NEAR(job.GetSafeZ(), 2.54, 1e-12);
    EXPECT_NEAR(GetDefaultRetractHeight(&job), 2.54, 1e-12);
    // Asking for the safe height does not store the default in the job.
    EXPECT_EQ(job.GetRetractHeight(), -1.0);
    job.SetRetractHeight(5.0);
    EXPECT_NEAR(job.GetSafeZ(), 5.0, 1e-12);

    // In the bottom setup's frame the stock's top is its old bottom.
    job.MakeFlipJob();
    job.SetStock(MakeRectStock(Point(0, 0, 0), Point(100, 50, 20)));
    // The zero sits on the stock top at 20, so the bottom zero sits at 0 with its Z pointing down.
    // Seen from there the stock spans -20 to 0, and the height of 5 set before the flip clears it
    // by 5.
    EXPECT_NEAR(job.GetSafeZ(job.GetSetup(1)->GetProgramZero()), 5.0, 1e-9);
}

TEST(Job, WritingASetupUsesItsSafeHeight)
{
    CJob job;
    job.SetStock(MakeRectStock(Point(0, 0, 0), Point(10, 10, 4)));
    auto op = std::make_shared<TestOp3D>();
    // The move is put in by hand, so the write has something to send without a calculation first.
    op->moves.push_back(std::make_shared<CPlungeMove>(-1.0));
    job.AddMachineOp(op);
    RecordingOutput out;
    ASSERT_TRUE(job.WriteToolpaths(0, &out, nullptr));
    ASSERT_FALSE(out.calls.empty());
    // The retract height has to reach the output before the first move. With the stock top as zero
    // and no height set, it is the default 2.54.
    EXPECT_EQ(out.calls.front(), "SetRetractHeight 2.54");
    EXPECT_NE(std::find(out.calls.begin(), out.calls.end(), "Plunge -1"), out.calls.end());
}

TEST(Job, CalculateNeedsSetupsWithOperations)
{
    CJob job;
    std::wstring error;
    const auto model = BoxModel(Point(0, 0, 0), Point(10, 10, 5));
    EXPECT_FALSE(job.Calculate(model, std::make_shared<QuietProgressBar>(), error));
    EXPECT_EQ(error, L"No machine operations enabled");

    // A job kind that shows no setups.
    struct NoSetups : CJob {
        // This job has no operations either, so the error expected below also shows that the
        // setups are checked first. The string still holds the earlier message, which must be
        // replaced.
        std::vector<std::shared_ptr<cam_setup>> GetSetups() const override { return {}; }
    } empty;
    EXPECT_FALSE(empty.Calculate(model, std::make_shared<QuietProgressBar>(), error));
    EXPECT_EQ(error, L"No machine setups");
}

TEST(Job, BottomSetupCalculatesWithMirroredOutlines)
{
    CJob job;
    job.MakeFlipJob();
    job.SetStock(Block(100, 50, 20));
    job.SetProgramZero(Point(0, 0, 20));
    CPolyline outline;
    outline << Point(10, 5, 0) << Point(20, 5, 0) << Point(20, 10, 0) << Point(10, 5, 0);
    job.GetMachineBoundary().push_back(outline);
    job.GetMachineExclusion().push_back(outline);
    auto op = std::make_shared<TestOp3D>();
    job.AddMachineOp(op);

    std::wstring error;
    EXPECT_TRUE(job.Calculate(BoxModel(Point(10, 10, 0), Point(90, 40, 20)), std::make_shared<QuietProgressBar>(), error))
        << std::string(error.begin(), error.end());
    // Each setup runs its own copy, so each object counts one run rather than one of them counting
    // two.
    EXPECT_EQ(op->generateCount, 1);
    auto copy = std::dynamic_pointer_cast<TestOp3D>(job.GetSetup(1)->GetOp(0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->generateCount, 1);
    // The top setup gets the outline as drawn, while the bottom one gets a turned copy of both
    // lists, in which X is unchanged.
    ExpectPoint(job.GetSetup(0)->GetBoundaries().at(0).GetPolyline().GetPoint(0), Point(10, 5, 0));
    for (const auto* list : {&job.GetSetup(1)->GetBoundaries(), &job.GetSetup(1)->GetExclusions()})
        ExpectPoint(list->at(0).GetPolyline().GetPoint(0), Point(10, 95, -20));
    ExpectPoint(job.GetMachineBoundary()[0].GetPoint(0), Point(10, 5, 0));  // the job's own stay
}

TEST(Job, FailedTopSetupStillCalculatesTheBottomButACancelledOneDoesNot)
{
    // Answers Cancel, as the user's button does, once the top setup's operation has begun.
    struct CancellingBar : QuietProgressBar {
        // Shared and atomic because the generator sets it while the bar may be asked from another
        // thread.
        std::shared_ptr<std::atomic<bool>> press = std::make_shared<std::atomic<bool>>(false);
        bool Update(unsigned) override { return !*press; }
    };
    struct Case {
        const char* name;
        bool cancel;  // the top stops on the user's Cancel rather than failing
        bool bottomFails;
        bool bottomCalculated;
        std::wstring error;
    };
    const std::wstring failed = L"Toolpath calculation failed: Test 3D Operation";
    const Case cases[] = {
        {"failed top", false, false, true, failed},
        {"both failed: the text once", false, true, true, failed},
        {"cancelled top", true, false, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJob job;
        job.MakeFlipJob();
        job.SetStock(Block(100, 50, 20));
        auto calls = std::make_shared<int>(0);
        auto bar = std::make_shared<CancellingBar>();
        auto op = std::make_shared<TestOp3D>();
        // The generator is copied along with the operation into the bottom setup, so the counter
        // is held by pointer: both copies then count in one place. The case is captured by value.
        op->generator = [calls, c, press = bar->press](TestOp3D& self, const BoundingBox& box,
                                                       const MachineRegion::Polylines&, const Point&,
                                                       bv::progress& progress) {
            // The top setup is calculated first, so call 1 is the top and call 2 the bottom.
            if (++*calls == 1) {
                if (c.cancel) {
                    *press = true;
                    // Waits until the bar's answer has reached the progress object. Returning
                    // false earlier could pass for a plain failure, and the bottom would then be
                    // calculated.
                    while (!progress.IsCancelled())
                        std::this_thread::yield();
                }
                return false;
            }
            self.moves.push_back(std::make_shared<CPlungeMove>(box.min.z));
            return !c.bottomFails;
        };
        job.AddMachineOp(op);
        // Starts with stale text, so the cancelled case, which expects an empty string, shows that
        // Calculate clears it.
        std::wstring error = L"left from before";
        EXPECT_FALSE(job.Calculate(BoxModel(Point(10, 10, 0), Point(90, 40, 20)), bar, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(*calls, c.bottomCalculated ? 2 : 1);
        // The bottom copy counts as calculated only if it was run and succeeded: true for "failed
        // top", false for the other two cases.
        EXPECT_EQ(!job.GetSetup(1)->GetOp(0)->NeedsCalculation(), c.bottomCalculated && !c.bottomFails);
    }
}

TEST(Job, SummaryObjectHasItsSixKeys)
{
    CJob job;
    job.AddMachineOp(std::make_shared<TestOp3D>());
    json_value value = job.ToJSON();
    for (const char* key : {"JOB_TYPE", "RETRACT_HEIGHT", "STOCK", "SETUP", "ZERO", "TOOLPATHS"})
        EXPECT_TRUE(value.HasMember(key)) << key;
    // The count makes an added key fail here, which the loop above would not notice.
    EXPECT_EQ(value.MemberCount(), 6);
    std::string type;
    value.Get("JOB_TYPE").GetString(type);
    EXPECT_EQ(type, "3axis");
    EXPECT_EQ(value.Get("TOOLPATHS").Size(), 1);
    job.MakeFlipJob();
    job.ToJSON().Get("JOB_TYPE").GetString(type);
    EXPECT_EQ(type, "flip");
}

// Under ThreadSanitizer: the GUI thread keeps reading the job while a setup is
// calculated on its worker, and while another thread writes its toolpaths.
TEST(Job, PollingWhileCalculatingAndWritingIsRaceFree)
{
    auto job = std::make_shared<CJob>();
    job->SetStock(Block(40, 40, 10));
    for (int i = 0; i < 3; ++i) {
        auto op = std::make_shared<TestOp3D>();
        op->generator = [](TestOp3D& self, const BoundingBox& box, const MachineRegion::Polylines&, const Point&,
                           bv::progress&) {
            // Three operations of 2000 plunges make 6000 moves; the retract height is written
            // besides, hence the check for more than 6000 calls at the end.
            for (int k = 0; k < 2000; ++k)
                self.moves.push_back(std::make_shared<CPlungeMove>(box.min.z - k * 1e-3));
            return true;
        };
        job->AddMachineOp(op);
    }
    std::atomic<bool> stop{false};
    // A plain double will do: only the poller writes it, and it is read after that thread is
    // joined.
    double sink = 0.0;
    std::thread poller([&] {
        while (!stop) {
            sink += job->GetSafeZ() + job->GetSetupCount() + job->GetMaxDepth();
            if (auto stock = job->GetStock())
                sink += stock->GetBoundingBox().max.z;
            if (auto setup = job->GetSetup(0))
                sink += static_cast<double>(setup->GetOpCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::wstring error;
    EXPECT_TRUE(job->Calculate(BoxModel(Point(5, 5, 0), Point(35, 35, 10)), std::make_shared<QuietProgressBar>(), error));

    RecordingOutput out;
    std::thread writer([&] { EXPECT_TRUE(job->WriteToolpaths(0, &out, nullptr)); });
    // Joined before the flag is raised, so the poller keeps reading for the whole of the write.
    writer.join();
    stop = true;
    poller.join();
    EXPECT_GT(out.calls.size(), 6000u);
    EXPECT_GT(sink, 0.0);
}
