// The flat operations and drilling, calculated through a setup and written out:
// they leave the part whole, never rapid through material and make programs the
// interpreter accepts.
#include <gtest/gtest.h>

#include <functional>

#include "bv/progress.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "op_moves.h"
#include "region_shapes.h"
#include "safety_kit.h"
#include "test_ops.h"

namespace {

// Runs flat operations and drilling inside a setup and checks the resulting program, first for
// safety and then for exact position. Each row of the table pairs a fixture with a function that
// builds an operation; CheckSetup calculates it in place, and the test then posts the same object.
// The second test builds its own plate and measures the first edge pass. Outline gives the contour
// and pocket rows a rectangle at one height, with flip set for the row cut outside it and clear
// for those cut inside.
OpContour Outline(double x0, double y0, double x1, double y1, double z, bool flip)
{
    CPolylinef path = RectOutlinef(x0, y0, x1, y1);
    for (Pointf& p : path.points)
        p.z = static_cast<float>(z);
    OpContour contour(path);
    contour.flip = flip;
    return contour;
}

// Both function members are called anew for each row, so the table holds recipes and no calculated
// state.
struct SafetyCase {
    const char* name;
    cltest::KitFixture (*fixture)();
    std::function<std::shared_ptr<CMachineOp>()> make;
};

const SafetyCase kCases[] = {
    {"faced top", cltest::BlockInStock,
     [] {
         auto op = std::make_shared<bvOpFace>();
         op->SetTool(MakeTestTool(1, 6.0));
         op->SetStepover(4.0);
         op->SetMaxDepth(3.0);
         return op;
     }},
    {"stock cut back at its edges", cltest::BlockInStock,
     [] {
         auto op = std::make_shared<bvOpStockEdgePrep>();
         op->SetTool(MakeTestTool(1, 6.0));
         op->SetMargins(4, 3);
         op->SetMaxDepth(19.0);
         op->SetStepdown(5.0);
         return op;
     }},
    {"pocket outline contoured inside", cltest::PocketWithIsland,
     [] {
         auto op = std::make_shared<bvOpContour>();
         op->SetTool(MakeTestTool(1, 6.0));
         op->SetStepdown(3.0);
         op->AddContour(Outline(10, 15, 50, 45, 12, false));
         return op;
     }},
    {"pocket cleared around its island", cltest::PocketWithIsland,
     [] {
         // The island leaves channels 15 wide in x (10 to 25) and 10 wide in y (15 to 25), room
         // enough for the 4 mm cutter to pass on every side.
         auto op = std::make_shared<bvOpPocket>();
         op->SetTool(MakeTestTool(1, 4.0));
         op->SetStepdown(3.0);
         op->SetStepover(1.5);
         op->AddContour(Outline(10, 15, 50, 45, 12, false));
         op->AddContour(Outline(25, 25, 35, 35, 12, false));
         return op;
     }},
    {"block outline contoured outside", cltest::BlockInStock,
     [] {
         auto op = std::make_shared<bvOpContour>();
         op->SetTool(MakeTestTool(1, 4.0));
         op->SetStepdown(4.0);
         op->AddContour(Outline(0, 0, 40, 30, 0, true));
         return op;
     }},
    {"grid of holes", cltest::BlockInStock,
     [] {
         auto op = std::make_shared<bvOpDrilling>();
         op->SetTool(MakeTestTool(1, 3.0));
         // Five rows from y = -5 to 35 and two columns give ten holes. Both columns lie outside
         // the block, which spans 0 to 40 in x, so the drill enters only the stock around it.
         for (double y = -5; y <= 35; y += 10)
             for (double x : {-5.0, 45.0})
                 op->AddLocation(x, y, 0.0);
         return op;
     }},
};

}  // namespace

TEST(OperationSafety, EachOperationLeavesThePartWhole)
{
    for (const SafetyCase& c : kCases) {
        const cltest::KitFixture fixture = c.fixture();
        const auto op = c.make();
        const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}));
        EXPECT_TRUE(cltest::IsSafe(run)) << c.name;
        EXPECT_TRUE(cltest::TimedAsWritten(run)) << c.name;
        EXPECT_FALSE(op->NeedsCalculation()) << c.name;
        RecordingOutput out;
        op->Post(out, bv::progress::Create());
        // An operation that did nothing would harm nothing either, so the safety checks need this
        // proof of output.
        EXPECT_GT(out.calls.size(), 4u) << c.name << ": nothing was cut";
    }
}

TEST(OperationSafety, StockEdgesAreCutFromTheStockNotTheMarginedBox)
{
    // A two-sided job's block: the edges come back by 2 on each side whatever
    // margin the job machines with.
    cltest::KitFixture fixture{"plate", {}, BoundingBox(Point(-5, -5, 0), Point(105, 65, 28))};
    // The model is just a flat bottom at height 0, so no wall of a part stands in the way of the
    // edge passes.
    fixture.triangles = {{{-5, -5, 0}, {105, -5, 0}, {105, 65, 0}}, {{-5, -5, 0}, {105, 65, 0}, {-5, 65, 0}}};
    auto op = std::make_shared<bvOpStockEdgePrep>();
    op->SetTool(MakeTestTool(1, 6.0));
    op->SetMargins(2, 2);
    auto setup = cltest::MakeKitSetup(fixture, {op});
    // Were this margin added to the stock first, the low x side would be -5 - 5 + 2 = -8 and the
    // cutter's centre would run at -11 instead of -6.
    setup->SetMachineMargin(5.0);
    setup->SetProgramZero(ProgramZero::FromOrigin(Point(50, 30, 28)));
    const cltest::SafetyRun run = cltest::CheckSetup(fixture, setup);
    ASSERT_TRUE(run.calculated) << run.Describe();
    const auto passes = PassesOf(op->GetMoves());
    ASSERT_FALSE(passes.empty());
    double lo = 1e9, hi = -1e9, ylo = 1e9, yhi = -1e9;
    for (const Point& p : passes[0].points) {
        // The moves are relative to the program zero at (50, 30), so adding it back gives
        // coordinates that compare with the stock box.
        lo = std::min(lo, p.x + 50), hi = std::max(hi, p.x + 50);
        ylo = std::min(ylo, p.y + 30), yhi = std::max(yhi, p.y + 30);
    }
    // The cutter's centre runs one radius outside the new sides.
    EXPECT_NEAR(lo, -3 - 3, 1e-4);
    // The stock ends at 105 and is cut back by 2 to 103; the 6 mm cutter adds its radius of 3.
    EXPECT_NEAR(hi, 103 + 3, 1e-4);
    EXPECT_NEAR(ylo, -3 - 3, 1e-4);
    EXPECT_NEAR(yhi, 63 + 3, 1e-4);
}
