// What the stock-edge, contour and pocket commands create, calculated on the
// safety kit's fixtures: no gouge beyond the tolerance, no rapid through
// material, a program the interpreter accepts; a cancelled calculation leaves
// the operation to be calculated again.

#include <gtest/gtest.h>

#include "bv/dimension.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "commands/CMDStockPrepToolpath.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/ContourPicking.h"
#include "safety_kit.h"
#include "toolpath3d_command_support.h"

namespace {

// Each test runs a toolpath command by name with scripted answers in place of the user, clones the
// first operation the job then holds, and checks that clone in a setup built from one of the kit's
// fixtures. CreateAlong drives the contour and pocket flow, which needs both a picker and a dialog
// script, while the stock-edge test scripts its single request itself. The scripts are hooks that
// outlive the call that sets them, so they have to be cleared again before another test runs.
OpContour Loop(const std::string& uuid, float x0, float y0, float x1, float y1, float z, bool flip)
{
    // The first corner is repeated as the fifth point to close the path: 0, 0, 40, 30 runs (0,0),
    // (40,0), (40,30), (0,30), (0,0), counter-clockwise.
    OpContour contour(CPolylinef(Pointf(x0, y0, z), Pointf(x1, y0, z), Pointf(x1, y1, z), Pointf(x0, y1, z),
                                 Pointf(x0, y0, z)));
    contour.uuid = uuid;
    contour.flip = flip;
    return contour;
}

// Hands the flow the given paths as the picker's selection.
class PickedPaths : public ContourPicking {
public:
    explicit PickedPaths(std::vector<OpContour> paths) : paths(std::move(paths)) {}
    void GetSelection(std::vector<OpContour>& out) override { out = paths; }
    std::vector<OpContour> paths;
};

std::shared_ptr<CTool> EndMill6()
{
    // The diameter is passed in inches, so 6 mm becomes 6.0 / 25.4, about 0.236.
    auto tool = MakeEndMill(33, 6.0 / 25.4, 0.75, 0.25, 2.0, 2);
    tool->SetRPM(12000);
    return tool;
}

class Toolpaths2dSafety : public OperationCommandTest {
protected:
    void TearDown() override
    {
        SetContourPickingMaker({});
        SetContourDialogScript({});
        OperationCommandTest::TearDown();
    }

    // The command's operation for paths picked through the flow.
    std::shared_ptr<CMachineOp> CreateAlong(const char* name, std::vector<OpContour> paths)
    {
        // Emptied first so that the operation at index 0 afterwards is the one this call made,
        // even when a test calls it twice.
        job().ClearMachineOps();
        ContourPickingDone done;
        // The completion callback is only stored here; it is called once the command has returned,
        // as a real pick would end later.
        SetContourPickingMaker([&](const std::vector<OpContour>&, ContourPickingDone onDone, double) {
            done = std::move(onDone);
            return std::make_unique<PickedPaths>(paths);
        });
        // The first showing answers wxID_MORE to go and pick paths; the next one fills in the
        // values and accepts.
        int showing = 0;
        SetContourDialogScript([&](ContourValues& values) {
            if (showing++ == 0)
                return static_cast<int>(wxID_MORE);
            values.tool = EndMill6();
            values.stepoverPercent = 40;
            values.stepdown = 2.0;
            values.feedrate = 800;
            values.plungerate = 200;
            values.rpm = 12000;
            return static_cast<int>(wxID_OK);
        });
        EXPECT_TRUE(RunCommandJson(name));
        // Still empty if no picker was made, and calling an empty std::function throws.
        if (done)
            done(true);
        return AllOps().empty() ? nullptr : AllOps()[0];
    }

    static void ExpectSafe(const cltest::KitFixture& fixture, const std::shared_ptr<CMachineOp>& op)
    {
        // GoogleTest allows one stdout capture at a time, so each must be ended before the next
        // begins.
        testing::internal::CaptureStdout();
        const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}), 0.1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(cltest::IsSafe(run));
    }
};

TEST_F(Toolpaths2dSafety, ContoursInsideAndOutsideABlocksTopAreSafe)
{
    const cltest::KitFixture block = cltest::BlockInStock();
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "outside" : "inside");
        auto op = CreateAlong("toolpath_contour", {Loop("top", 0, 0, 40, 30, 15, flip)});
        ASSERT_TRUE(op);
        ExpectSafe(block, op->Clone());
    }
}

TEST_F(Toolpaths2dSafety, APocketOnTheIslandFixturesLoopsIsSafe)
{
    // The gaps between rim and island are 15 along X and 10 along Y, wide enough for the 6 mm
    // cutter.
    auto op = CreateAlong("toolpath_pocket",
                          {Loop("rim", 10, 15, 50, 45, 12, false), Loop("island", 25, 25, 35, 35, 12, false)});
    ASSERT_TRUE(op);
    EXPECT_EQ(AsMachineOp2D(op)->GetContours().size(), 2u);
    ExpectSafe(cltest::PocketWithIsland(), op->Clone());
}

TEST_F(Toolpaths2dSafety, AStockEdgeOperationIsSafeAndACancelLeavesItToCalculate)
{
    SetDialogScript<StockPrepRequest>([](StockPrepRequest& request) {
        request.settings.tool = EndMill6();
        request.settings.stepdown = 2.0;
        request.settings.maxDepth = 4.0;
        return true;
    });
    const bool created = RunCommandJson("StockPrepToolpath");
    // Cleared before the assertion, because a failed ASSERT leaves the test at once and TearDown
    // does not reset this script.
    SetDialogScript<StockPrepRequest>({});
    ASSERT_TRUE(created);
    const std::shared_ptr<CMachineOp> op = AllOps().at(0)->Clone();
    const cltest::KitFixture block = cltest::BlockInStock();
    // The setup is given this same pointer, so op shows what each calculation did to it.
    const auto setup = cltest::MakeKitSetup(block, {op});
    std::wstring error;
    EXPECT_FALSE(setup->CalculateSetup(block.Geometry(), std::make_shared<CancellingBar>(), error));
    EXPECT_TRUE(op->NeedsCalculation());
    testing::internal::CaptureStdout();
    const cltest::SafetyRun run = cltest::CheckSetup(block, setup, 0.1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cltest::IsSafe(run));
    // Shows that the check really calculated the operation the cancel had left undone.
    EXPECT_FALSE(op->NeedsCalculation());
}

}  // namespace
