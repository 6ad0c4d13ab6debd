// What the roughing, waterline and pencil commands create, calculated on the
// safety kit's fixtures: no gouge beyond the tolerance, no rapid through
// material, a program the interpreter accepts; a cancelled calculation leaves
// the operation to be calculated again in full.

#include <gtest/gtest.h>

#include "bv/dimension.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "safety_kit.h"
#include "toolpath3d_command_support.h"

namespace {

std::shared_ptr<CTool> Cutter(bool ball)
{
    auto tool = ball ? MakeBallMill(31, 6.0 / 25.4, 0.75, 0.25, 2.0, 2)
                     : MakeEndMill(32, 6.0 / 25.4, 0.75, 0.25, 2.0, 2);
    tool->SetRPM(12000);
    return tool;
}

class Toolpath3dSafety : public OperationCommandTest {
protected:
    // The operation the command makes from the scripted answers.
    std::shared_ptr<CMachineOp> Create(const char* name)
    {
        job().ClearMachineOps();
        ScriptedToolpath3dDialogs dialogs;
        dialogs.rough.answer = [](RoughValues& v) {
            v.tool = Cutter(false);
            v.stepoverPercent = 40;
            v.stepdown = 3.0;
            v.stockToLeave = 0.2;
            return true;
        };
        dialogs.waterline.answer = [](WaterlineValues& v) {
            v.tool = Cutter(true);
            v.stepdown = 1.0;
            return true;
        };
        dialogs.pencil.answer = [](PencilValues& v) {
            v.tool = Cutter(true);
            return true;
        };
        EXPECT_TRUE(RunCommandJson(name));
        return AllOps().empty() ? nullptr : AllOps()[0];
    }
};

TEST_F(Toolpath3dSafety, EachCommandsOperationIsSafeOnTheKitsFixtures)
{
    using Make = cltest::KitFixture (*)();
    const Make fixtures[] = {&cltest::SphereOnPlate, &cltest::BlockInStock, &cltest::PocketWithIsland,
                             &cltest::Terrain};
    for (const char* name : {"roughing_toolpath", "waterline_finish_toolpath", "pencil_finish_toolpath"}) {
        const std::shared_ptr<CMachineOp> made = Create(name);
        ASSERT_TRUE(made) << name;
        for (const Make make : fixtures) {
            const cltest::KitFixture fixture = make();
            SCOPED_TRACE(std::string(name) + " on " + fixture.name);
            const std::shared_ptr<CMachineOp> op = made->Clone();
            testing::internal::CaptureStdout();
            const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}));
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(cltest::IsSafe(run));
        }
    }
}

// At the pocket's corners the valleys climb over the rounded rim, where a 6 mm
// ball's straight moves between the valley points once cut into the top.
TEST_F(Toolpath3dSafety, PencilOnThePocketWithAnIslandIsSafe)
{
    const std::shared_ptr<CMachineOp> made = Create("pencil_finish_toolpath");
    ASSERT_TRUE(made);
    const cltest::KitFixture fixture = cltest::PocketWithIsland();
    testing::internal::CaptureStdout();
    const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {made->Clone()}));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cltest::IsSafe(run));
}

TEST_F(Toolpath3dSafety, ACancelledCalculationIsDoneAgainInFull)
{
    const std::shared_ptr<CMachineOp> op = Create("roughing_toolpath");
    ASSERT_TRUE(op);
    const cltest::KitFixture fixture = cltest::BlockInStock();
    const auto setup = cltest::MakeKitSetup(fixture, {op});
    std::wstring error;
    EXPECT_FALSE(setup->CalculateSetup(fixture.Geometry(), std::make_shared<CancellingBar>(), error));
    EXPECT_TRUE(op->NeedsCalculation());
    testing::internal::CaptureStdout();
    const cltest::SafetyRun run = cltest::CheckSetup(fixture, setup, 0.1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cltest::IsSafe(run));
    EXPECT_FALSE(op->NeedsCalculation());
}

}  // namespace
