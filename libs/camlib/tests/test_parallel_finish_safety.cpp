// Parallel finishing through the whole chain: setup calculation, write
// protocol, the reference simulation and the real interpreter.
#include <gtest/gtest.h>

#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"
#include "safety_kit.h"
#include "test_ops.h"

namespace {

// The shape name decides nothing but the corner radius: 3 for ball, 1 for bull and 0 for any other
// string, so a misspelt shape runs as a flat tool.
std::shared_ptr<CTool> KitTool(const char* shape)
{
    auto tool = MakeTestTool(4, 6.0);
    tool->SetFluteLength(30.0);
    tool->SetOverallLength(60.0);
    const std::string s(shape);
    tool->SetCornerRadius(s == "ball" ? 3.0 : s == "bull" ? 1.0 : 0.0);
    return tool;
}

} // namespace

TEST(ParallelFinishSafety, FixturesToolsAndSettings)
{
    using Make = cltest::KitFixture (*)();
    const std::pair<const char*, Make> fixtures[] = {{"sphere on plate", &cltest::SphereOnPlate},
                                                     {"block in stock", &cltest::BlockInStock},
                                                     {"pocket with island", &cltest::PocketWithIsland}};
    const char* tools[] = {"ball", "flat", "bull"};
    int variant = 0;
    for (const auto& [name, make] : fixtures) {
        // One fixture serves nine runs, three tools by three directions.
        const cltest::KitFixture fixture = make();
        for (const char* shape : tools) {
            // variant is not reset per fixture or tool, so it runs from 0 to 26. Its lowest bit
            // sets limit and the next one top: variant 6 (binary 110) has limit off and top on.
            for (int direction = 0; direction <= 2; ++direction, ++variant) {
                // Every pairing of the two flags comes round with each fixture.
                const bool limit = variant % 2 == 1, top = variant / 2 % 2 == 1;
                auto op = std::make_shared<bvOpParallelFinish>();
                op->SetTool(KitTool(shape));
                op->SetStepover(Dimension::FromMM(1.5));
                op->SetTolerance(Dimension::FromMM(0.02));
                op->SetDirection(direction);
                op->SetLimitSurfaceAngle(limit);
                // Set in every run, but it counts only where limit is on.
                op->SetMaxAngle(60);
                op->SetDontMachineTop(top);
                const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}));
                EXPECT_TRUE(cltest::IsSafe(run)) << name << ", " << shape << ", direction " << direction
                                                 << (limit ? ", limit 60" : "") << (top ? ", not the top" : "");
                EXPECT_TRUE(cltest::TimedAsWritten(run)) << name << ", " << shape << ", direction " << direction;
                // An empty path has nothing to collide with, so the checks above need real moves
                // to mean anything. op is shared with the setup, which lets its moves be read here
                // after the run.
                EXPECT_FALSE(op->GetMoves().empty()) << name << ", " << shape << ", direction " << direction;
            }
        }
    }
}
