// Cancel pressed while each operation works at the smallest step values its
// dialog accepts (a step-over of 1 % of the tool, a step-down of 0.001 mm),
// and at the smaller step-overs a job file may hold:
// the calculation ends cancelled, not done and not failed, and the operation
// keeps no toolpath it went on building after the cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "cancel_once_started.h"
#include "cancel_op_kit.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CamSetup.h"
#include "camlib/OpContour.h"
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
#include "gouge_jobs.h"
#include "recording_output.h"
#include "safety_kit.h"

namespace {

constexpr double kTool = 3.175;
constexpr double kLeastStepover = kTool / 100.0;
constexpr double kLeastStepdown = 0.001;

template <class Op>
std::shared_ptr<Op> WithTool(cltest::JobCutter cutter)
{
    return cancel_kit::OpWithTool<Op>(cutter, kTool, 0.01);
}

struct Case {
    const char* name;
    std::function<std::shared_ptr<CMachineOp>()> make;
    // Roughing shows the levels it finished before the cancel.
    bool keepsFinishedLevels = false;
    // How far the operation's own bar has moved when Cancel is pressed: 0 as
    // soon as it reports anything, 0.5 into its second half (composite
    // finishing's parallel passes), 1 with the bar full while the
    // calculation still checks the cuts against the part.
    std::vector<double> moments = {0.0, 0.5};
};

std::vector<Case> Cases()
{
    using cltest::JobCutter;
    return {
        {"roughing, least step-over",
         [] {
             auto op = WithTool<bvOpRough>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(kLeastStepover));
             op->SetStepdown(Dimension::FromMM(1.0));
             return op;
         },
         true},
        {"roughing, least step-down",
         [] {
             auto op = WithTool<bvOpRough>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(0.4 * kTool));
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             return op;
         },
         true},
        {"parallel finishing",
         [] {
             auto op = WithTool<bvOpParallelFinish>(JobCutter::kBall);
             op->SetStepover(Dimension::FromMM(kLeastStepover));
             return op;
         }},
        {"waterline finishing",
         [] {
             auto op = WithTool<bvOpWaterline>(JobCutter::kBall);
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             return op;
         }},
        {"composite finishing",
         [] {
             auto op = WithTool<bvOpFinish>(JobCutter::kBall);
             op->SetStepover(Dimension::FromMM(kLeastStepover));
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             return op;
         }},
        {"pencil finishing", [] { return WithTool<bvOpPencil>(JobCutter::kBall); }},
        {"pocket",
         [] {
             auto op = WithTool<bvOpPocket>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(kLeastStepover));
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             op->AddContour(cancel_kit::SquareAbout(18.0));
             return op;
         },
         false,
         {0.0, 0.5, 1.0}},
        {"contour",
         [] {
             auto op = WithTool<bvOpContour>(JobCutter::kFlat);
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             op->AddContour(cancel_kit::SquareAbout(18.0));
             return op;
         },
         false,
         {0.0, 1.0}},
        {"cutout",
         [] {
             auto op = WithTool<bvOp2D>(JobCutter::kFlat);
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             return op;
         }},
        {"drilling",
         [] {
             auto op = WithTool<bvOpDrilling>(JobCutter::kFlat);
             for (int i = 0; i < 50; ++i)
                 op->AddLocation(-25.0 + i, -25.0, 0.0);
             return op;
         }},
        {"facing",
         [] {
             auto op = WithTool<bvOpFace>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(kLeastStepover));
             op->SetStepdown(Dimension::FromMM(kLeastStepdown));
             op->SetMaxDepth(10.0);
             return op;
         }},
        // Step-overs only a job file brings: passes by the hundred thousand,
        // every one met by the outline.
        {"roughing, a file's step-over of 0.001",
         [] {
             auto op = WithTool<bvOpRough>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(0.001));
             op->SetStepdown(Dimension::FromMM(1.0));
             return op;
         },
         true},
        {"facing, a file's step-over of 0.0001",
         [] {
             auto op = WithTool<bvOpFace>(JobCutter::kFlat);
             op->SetStepover(Dimension::FromMM(0.0001));
             op->SetStepdown(Dimension::FromMM(1.0));
             op->SetMaxDepth(10.0);
             return op;
         }},
        {"stock-edge preparation",
         [] {
             auto op = WithTool<bvOpStockEdgePrep>(JobCutter::kFlat);
             op->SetStepdown(Dimension::FromMM(kLeastStepdown / 100.0));
             op->SetMaxDepth(20.0);
             return op;
         }},
    };
}

// The cutting moves an operation holds, as its program would be written.
std::size_t HeldMoves(CMachineOp& op)
{
    struct Counting : RecordingOutput {
        std::size_t moves = 0;
        void Linear(const Point&) override { ++moves; }
        void Plunge(double) override { ++moves; }
        void Drill(double) override { ++moves; }
        void ArcXY(const Point&, const Point&, const Point&, bool) override { ++moves; }
    } output;
    op.Post(output, bv::progress::Create());
    return output.moves;
}

// Whether Cancel is due at the step that takes the operation's own bar past
// `fraction` (0: as soon as it reports anything; an operation whose bar
// jumps from there to full is cancelled at that step), as a user would press
// it once the bar shows the operation under way; at 1, at the step that
// fills its bar, while the calculation goes on with the operation's cuts.
bool DueAt(bv::progress& root, double fraction)
{
    const std::shared_ptr<bv::progress> op = cancel_kit::OperationProgress(root, 0);
    const double reached = op ? op->GetFraction() : 0.0;
    return fraction >= 1.0 ? reached >= 1.0 : reached > fraction;
}

} // namespace

TEST(CancelOperations, EachOperationStopsAtItsSmallestSteps)
{
    // The top 6 mm of the hemisphere's stock: thousands of levels, each
    // operation's work still far more than a test should wait for.
    cltest::KitFixture fixture = cltest::SphereOnPlate();
    fixture.stock.min.z = fixture.stock.max.z - 6.0;
    for (const Case& c : Cases())
        for (const double fraction : c.moments) {
            SCOPED_TRACE(testing::Message() << c.name << ", cancelled past " << fraction);
            const std::shared_ptr<CMachineOp> op = c.make();
            const auto setup = cltest::MakeKitSetup(fixture, {op});
            const auto root = bv::progress::Create();
            int code = 0;
            bool done = false;
            {
                CancelWhen cancel(root, [&](bv::progress_event event, bv::progress*) {
                    return event == bv::progress_event::step && DueAt(*root, fraction);
                });
                try {
                    done = setup->Calculate(fixture.Geometry(), root, &code);
                } catch (const bv::Exception& e) {
                    ADD_FAILURE() << e.GetMessage();
                }
                ASSERT_TRUE(cancel.Fired()) << "the operation's bar never passed " << fraction;
            }
            EXPECT_FALSE(done);
            EXPECT_TRUE(root->IsCancelled()) << code;
            EXPECT_NE(code, cam_setup::kAllSucceeded);
            EXPECT_TRUE(op->NeedsCalculation());
            if (!c.keepsFinishedLevels)
                EXPECT_EQ(HeldMoves(*op), 0u);
        }
}
