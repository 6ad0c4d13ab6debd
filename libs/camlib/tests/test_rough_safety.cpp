// Z-level roughing calculated in a setup and written through the write
// protocol: no gouge, no rapid through material, a program the interpreter
// accepts, on every fixture of the safety kit and in every pass mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camlib/Tool.h"
#include "camlib/bvOpRough.h"
#include "safety_kit.h"
#include "test_ops.h"

TEST(RoughSafety, FixturesPassModesAndEntries)
{
    using Make = cltest::KitFixture (*)();
    const Make fixtures[] = {&cltest::SphereOnPlate, &cltest::BlockInStock, &cltest::PocketWithIsland,
                             &cltest::Terrain};
    for (const Make make : fixtures) {
        const cltest::KitFixture fixture = make();
        for (int variant = 0; variant < 8; ++variant) {
            const bool contour = variant & 1, conformal = variant & 2, ramping = variant & 4;
            auto op = std::make_shared<bvOpRough>();
            auto tool = MakeTestTool(3, 6.0);
            // Ball tools on the curved fixtures, flat ones on the prismatic.
            if (fixture.name == "sphere on a plate" || fixture.name == "terrain")
                tool->SetCornerRadius(3.0);
            op->SetTool(tool);
            op->SetTolerance(Dimension::FromMM(0.02));
            op->SetStepover(Dimension::FromMM(2.5));
            op->SetStepdown(Dimension::FromMM(3.0));
            op->SetStockToLeave(Dimension::FromMM(0.2));
            op->SetContourPath(contour);
            op->SetConformal(conformal);
            op->SetEnableRamping(ramping);
            const std::string name = fixture.name + (contour ? ", contour" : ", parallel") +
                                     (conformal ? ", conformal" : "") + (ramping ? ", ramping" : "");
            testing::internal::CaptureStdout();
            const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}));
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(cltest::IsSafe(run)) << name;
            EXPECT_TRUE(cltest::TimedAsWritten(run)) << name;
            EXPECT_FALSE(op->GetMoves().empty()) << name;
        }
    }
}
