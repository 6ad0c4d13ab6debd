// Pencil and composite finishing through the whole chain: setup calculation,
// write protocol, the reference simulation and the real interpreter.
#include <gtest/gtest.h>

#include "camlib/Tool.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpWaterline.h"
#include "pencil_test_support.h"
#include "safety_kit.h"

namespace {

// Builds pencil and composite finishing operations with fixed tolerances and steps, puts them into
// a setup over a small fixture, and checks the run that comes back for safety and for its timing.
// The tests keep their own pointers to the operations they hand over, so that after the check they
// can also ask whether moves were made. That second question matters because a run that cuts
// nothing would say little about finishing.
std::shared_ptr<CMachineOp> MakePencil(const std::shared_ptr<CTool>& tool)
{
    auto op = std::make_shared<bvOpPencil>();
    op->SetTool(tool);
    op->SetTolerance(Dimension::FromMM(0.02));
    return op;
}

std::shared_ptr<bvOpFinish> MakeFinish(const std::shared_ptr<CTool>& tool, int finishType)
{
    auto op = std::make_shared<bvOpFinish>();
    op->SetTool(tool);
    op->SetTolerance(Dimension::FromMM(0.02));
    op->SetStepover(Dimension::FromMM(1.5));
    op->SetStepdown(Dimension::FromMM(1.5));
    op->SetFinishType(finishType);
    return op;
}

// The capture opens before MakeKitSetup is evaluated, so whatever building the setup prints is
// swallowed along with the output of the check. It closes before returning, which lets the
// caller's assertion messages reach the console.
cltest::SafetyRun Check(const cltest::KitFixture& fixture, const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    testing::internal::CaptureStdout();  // the phases print their timings
    cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, ops));
    testing::internal::GetCapturedStdout();
    return run;
}

} // namespace

TEST(FinishSafety, PencilAndCompositeOnTheKit)
{
    using Make = cltest::KitFixture (*)();
    const std::pair<const char*, Make> fixtures[] = {{"sphere on plate", &cltest::SphereOnPlate},
                                                     {"block in stock", &cltest::BlockInStock},
                                                     {"pocket with island", &cltest::PocketWithIsland}};
    // The second value is the corner radius on a cutter 6 mm across: 3.0 is half the diameter and
    // makes a full ball, while 1.0 leaves a flat 4 mm wide.
    const std::pair<const char*, double> tools[] = {{"ball", 3.0}, {"bull-nose", 1.0}};
    for (const auto& [name, make] : fixtures) {
        const cltest::KitFixture fixture = make();
        for (const auto& [shape, corner] : tools) {
            const auto tool = pencil_test::Cutter(6.0, corner);
            {
                // MakePencil returns the base pointer, so the move check below casts back by
                // reference; a wrong type would throw there instead of giving null.
                const auto pencil = MakePencil(tool);
                const cltest::SafetyRun run = Check(fixture, {pencil});
                EXPECT_TRUE(cltest::IsSafe(run)) << name << ", " << shape << ", pencil";
                EXPECT_TRUE(cltest::TimedAsWritten(run)) << name << ", " << shape << ", pencil";
                // Every fixture has a corner at the foot of a wall.
                EXPECT_FALSE(dynamic_cast<bvOpPencil&>(*pencil).GetMoves().empty()) << name << ", " << shape;
            }
            for (int finishType : {bvOpFinish::k3D, bvOpFinish::k2D}) {
                auto finish = MakeFinish(tool, finishType);
                const cltest::SafetyRun run = Check(fixture, {finish});
                EXPECT_TRUE(cltest::IsSafe(run)) << name << ", " << shape << ", finishType " << finishType;
                EXPECT_TRUE(cltest::TimedAsWritten(run)) << name << ", " << shape << ", finishType " << finishType;
                EXPECT_FALSE(finish->GetWaterline().GetMoves().empty()) << name << ", " << shape;
                EXPECT_FALSE(finish->GetPencil().GetMoves().empty()) << name << ", " << shape;
            }
        }
    }
}

// A pencil and a composite with the same tool share the setup's net; both
// find the block's corners.
TEST(FinishSafety, PencilThenCompositeInOneSetup)
{
    const cltest::KitFixture fixture = cltest::BlockInStock();
    const auto tool = pencil_test::Cutter(6.0, 3.0);
    auto pencil = std::dynamic_pointer_cast<bvOpPencil>(MakePencil(tool));
    auto finish = MakeFinish(tool, bvOpFinish::k3D);
    const cltest::SafetyRun run = Check(fixture, {pencil, finish});
    EXPECT_TRUE(cltest::IsSafe(run));
    EXPECT_FALSE(pencil->GetMoves().empty());
    EXPECT_FALSE(finish->GetPencil().GetMoves().empty());
    // Only the number of moves is compared, not their positions. It holds because both operations
    // use the same cutter and the same 0.02 tolerance.
    EXPECT_EQ(finish->GetPencil().GetMoves().size(), pencil->GetMoves().size());
}
