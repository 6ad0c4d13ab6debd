// Pocket: rings inside the picked outlines, its depth passes and its job-file form.
#include <gtest/gtest.h>

#include <algorithm>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/bvOpPocket.h"
#include "../../bv/tests/cancel_once_started.h"
#include "../../bv/tests/log_capture.h"
#include "op_moves.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// Runs the pocket operation on square outlines and checks how far the rings keep from the walls,
// how the depth is divided, and what a refused step or a cancel leaves behind. Tool, steps and
// contours are set before Generate, and the moves are then regrouped into passes by plunge height.
// The last test generates nothing: it sends the settings through JSON and back, where step-down
// and step-over must stay separate values.
const BoundingBox kBox(Point(-50, -50, -30), Point(100, 100, 0));

OpContour PocketSquare(double x0, double size, double z)
{
    // x0 serves as both x and y, so squares with different x0 lie along the diagonal. The outline
    // is flat, and its depth is then written into the points, which is where the pocket gets its
    // bottom from.
    CPolylinef path = RectOutlinef(x0, x0, x0 + size, x0 + size);
    for (Pointf& p : path.points)
        p.z = static_cast<float>(z);
    return OpContour(path);
}

}  // namespace

TEST(Pocket, RingsStayAToolRadiusInsideAndEachChainGoesToFullDepthFirst)
{
    bvOpPocket op;
    op.SetTool(MakeTestTool(1, 6.0));
    op.SetStepover(2.0);
    op.SetStepdown(2.5);
    op.AddContour(PocketSquare(0, 40, -5));
    ASSERT_TRUE(op.Generate(kBox, Point(0, 0, 0), bv::progress::Create()));
    EXPECT_FALSE(op.NeedsCalculation());
    const auto passes = PassesOf(op.GetMoves());
    ASSERT_FALSE(passes.empty());
    double minX = 1e9, maxX = -1e9;
    for (const auto& pass : passes)
        for (const Point& p : pass.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            // Each pass is level: its points stay at the height it plunged to.
            EXPECT_DOUBLE_EQ(p.z, pass.plunge);
        }
    // The radius is 3, so the cutter's axis runs from 0 + 3 to 40 - 3.
    EXPECT_NEAR(minX, 3.0, 0.01);
    EXPECT_NEAR(maxX, 37.0, 0.01);
    // Passes at -2.5 and -5 for the first chain before anything else.
    EXPECT_NEAR(passes[0].plunge, -2.5, 1e-9);
    EXPECT_NEAR(passes[1].plunge, -5.0, 1e-9);
    // Equal sizes have to be established first, as the loop indexes both passes with one counter.
    ASSERT_EQ(passes[0].points.size(), passes[1].points.size());
    for (std::size_t i = 0; i < passes[0].points.size(); ++i) {
        EXPECT_EQ(passes[0].points[i].x, passes[1].points[i].x);
        EXPECT_EQ(passes[0].points[i].y, passes[1].points[i].y);
    }
}

TEST(Pocket, UnsetStepdownCutsOnePassAtTheBottomAndBadStepsAreRefused)
{
    bvOpPocket op;
    op.SetTool(MakeTestTool(1, 6.0));
    op.SetStepover(2.0);
    op.AddContour(PocketSquare(0, 20, -4));
    // No step-down was set, so the whole depth of 4 is taken in one pass.
    ASSERT_TRUE(op.Generate(kBox, Point(0, 0, 0), bv::progress::Create()));
    for (const auto& pass : PassesOf(op.GetMoves()))
        EXPECT_NEAR(pass.plunge, -4.0, 1e-9);

    op.SetStepover(0.0);
    EXPECT_THROW(op.Generate(kBox, Point(0, 0, 0), bv::progress::Create()), bv::Exception);
    // The earlier run had succeeded, so the refused one must mark the operation as out of date
    // again.
    EXPECT_TRUE(op.NeedsCalculation());
}

TEST(Pocket, ACancelLeavesNoToolpath)
{
    bvOpPocket op;
    op.SetTool(MakeTestTool(1, 1.0));
    // Many squares, so that the cancel at the first step lands among them.
    op.SetStepover(0.1);
    // Squares of 20 at a pitch of 25 do not overlap, and a step-over of 0.1 needs roughly 95 rings
    // in each.
    for (int i = 0; i < 200; ++i)
        op.AddContour(PocketSquare(i * 25.0 - 2500.0, 20, -3));
    auto progress = bv::progress::Create();
    EXPECT_FALSE(RunCancelledOnceStarted(progress, [&] { return op.Generate(kBox, Point(0, 0, 0), progress); }));
    EXPECT_TRUE(op.GetMoves().empty());
    EXPECT_TRUE(op.NeedsCalculation());
}

TEST(Pocket, JobFileKeepsStepdownAndStepoverApart)
{
    RegisterMachineOps();
    bvOpPocket op;
    op.SetTool(MakeTestTool(7, 4.0));
    op.SetStepover(1.5);
    op.AddContour(PocketSquare(0, 20, -2));
    auto read = std::dynamic_pointer_cast<bvOpPocket>(CreateMachineOpFromJSON(op.ToJSON()));
    ASSERT_TRUE(read);
    // An unset step-down must come back unset and not be filled from the step-over.
    EXPECT_FALSE(read->GetStepdown().IsSet());
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 1.5);
    EXPECT_EQ(read->GetContours().size(), 1u);

    op.SetStepdown(4.0);
    read = std::dynamic_pointer_cast<bvOpPocket>(CreateMachineOpFromJSON(op.ToJSON()));
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 4.0);
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 1.5);

    // An older file held the step-over alone, under "stepdown": it sets both, with a warning.
    json_value old;
    // The operation being read into holds 4.0 and 1.5 at this point, so finding 2.0 in both shows
    // that the single value replaced the two.
    old.Assign(op.ToJSON());
    old.RemoveMember("stepover");
    old["stepdown"].SetDouble(2.0);
    LogCapture log;
    ASSERT_TRUE(read->FromJSON(old));
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 2.0);
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 2.0);
    EXPECT_NE(log.Text().find("older form"), std::string::npos) << log.Text();

    // A refused value keeps the current one.
    json_value bad;
    bad.Assign(op.ToJSON());
    bad["stepover"].SetDouble(0.0);
    read->FromJSON(bad);
    // The source operation still has 1.5, so 2.0 can only be the value held before this read.
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 2.0);
}
