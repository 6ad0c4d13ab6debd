// Contour: the side it cuts on, its depth passes and its job-file form.
#include <gtest/gtest.h>

#include <algorithm>

#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/bvOpContour.h"
#include "op_moves.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// Generates contour toolpaths from square outlines and compares the recorded passes with
// hand-worked heights and extents. SquareContour puts the wanted depth into the outline's z, and
// Cut runs Generate in this box and splits the moves into passes. The box's top at z 0 is where
// the depth steps start, and the program zero given to Generate is subtracted from the finished
// coordinates. The last test follows the settings through JSON instead.
const BoundingBox kContourBox(Point(-50, -50, -30), Point(100, 100, 0));

OpContour SquareContour(double size, double z, bool flip = false)
{
    CPolylinef path = RectOutlinef(0, 0, size, size);
    for (Pointf& p : path.points)
        p.z = static_cast<float>(z);
    OpContour contour(path);
    contour.flip = flip;
    return contour;
}

// Uses EXPECT because ASSERT macros cannot return from a function that has a result. An empty list
// therefore also stands for a successful Generate that found nothing to cut.
std::vector<RecordedPass> Cut(bvOpContour& op)
{
    EXPECT_TRUE(op.Generate(kContourBox, Point(0, 0, 0), bv::progress::Create()));
    EXPECT_FALSE(op.NeedsCalculation());
    return PassesOf(op.GetMoves());
}

}  // namespace

TEST(Contour, PassesReachEachOutlinesOwnHeight)
{
    struct Case {
        double z;
        double stepdown;  // 0: unset
        std::vector<double> heights;
    };
    // The depth is divided into equal steps no larger than the step-down: 10 deep at 3 gives 4
    // passes of 2.5, not three of 3 and a rest of 1. With no step-down the outline is cut in one
    // pass.
    const Case cases[] = {
        {-5, 0, {-5}},
        {-10, 3, {-2.5, -5, -7.5, -10}},
        {2, 3, {2}},  // less than a step above the top
        {3, 3, {}},   // a whole step above it
    };
    for (const Case& c : cases) {
        bvOpContour op;
        op.SetTool(MakeTestTool(1, 6.0));
        if (c.stepdown > 0)
            op.SetStepdown(c.stepdown);
        op.AddContour(SquareContour(40, c.z));
        const auto passes = Cut(op);
        ASSERT_EQ(passes.size(), c.heights.size()) << c.z;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            EXPECT_NEAR(passes[i].plunge, c.heights[i], 1e-5);
            // Each pass is a closed loop, so it ends exactly where it began.
            EXPECT_EQ(passes[i].points.front(), passes[i].points.back());
        }
    }
}

TEST(Contour, CutsInsideTheOutlineOrOutsideWhenFlipped)
{
    for (bool flip : {false, true}) {
        bvOpContour op;
        op.SetTool(MakeTestTool(1, 6.0));
        op.AddContour(SquareContour(40, -1, flip));
        const auto passes = Cut(op);
        ASSERT_EQ(passes.size(), 1u);
        double lo = 1e9, hi = -1e9;
        for (const Point& p : passes[0].points) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        // The 6 mm tool keeps its radius of 3 from the outline: inside, 0..40 shrinks to 3..37;
        // flipped, it grows to -3..43.
        EXPECT_NEAR(lo, flip ? -3 : 3, 0.01) << flip;
        EXPECT_NEAR(hi, flip ? 43 : 37, 0.01) << flip;
    }
    // A copy of a calculated operation has no toolpath and needs calculation.
    bvOpContour calculated;
    // No tool is set here, yet the operation still produces passes.
    calculated.AddContour(SquareContour(40, -1));
    ASSERT_FALSE(Cut(calculated).empty());
    auto copy = std::dynamic_pointer_cast<bvOpContour>(calculated.Clone());
    EXPECT_TRUE(copy->GetMoves().empty());
    EXPECT_TRUE(copy->NeedsCalculation());
    EXPECT_EQ(copy->GetContours().size(), 1u);

    bvOpContour narrow;
    narrow.SetTool(MakeTestTool(1, 6.0));
    // An outline 4 wide has no room for a 6 mm tool inside it. That counts as an empty result, not
    // as a failure of Generate.
    narrow.AddContour(SquareContour(4, -1));
    EXPECT_TRUE(Cut(narrow).empty());
}

TEST(Contour, ProgramZeroShiftsTheCut)
{
    bvOpContour op;
    op.SetTool(MakeTestTool(1, 6.0));
    op.AddContour(SquareContour(40, 10));
    // Zero at (20, 20, 12) moves the outline's z from 10 to -2 and the left edge of the cut from 3
    // to -17.
    ASSERT_TRUE(op.Generate(kContourBox, Point(20, 20, 12), bv::progress::Create()));
    const auto passes = PassesOf(op.GetMoves());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NEAR(passes[0].plunge, -2, 1e-5);
    double lo = 1e9;
    for (const Point& p : passes[0].points)
        lo = std::min(lo, p.x);
    EXPECT_NEAR(lo, 3 - 20, 0.01);
}

TEST(Contour, HasNoStepOverAndKeepsItsSettingsInAJobFile)
{
    RegisterMachineOps();
    bvOpContour op;
    // Both overloads are ignored, so even the millimetre value leaves the step-over at zero
    // inches.
    op.SetStepover(5.0);
    op.SetStepover(Dimension::FromMM(5.0));
    EXPECT_EQ(op.GetStepover().GetValue(), 0.0);
    EXPECT_TRUE(op.GetStepover().IsInch());

    op.SetTool(MakeTestTool(7, 4.0));
    op.AddContour(SquareContour(40, -1, true));
    auto read = std::dynamic_pointer_cast<bvOpContour>(CreateMachineOpFromJSON(op.ToJSON()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetTool()->GetToolNumber(), 7);
    // An unset step-down comes back as unset, which keeps the single full-depth pass.
    EXPECT_FALSE(read->GetStepdown().IsSet());
    ASSERT_EQ(read->GetContours().size(), 1u);
    EXPECT_TRUE(read->GetContours()[0].flip);

    op.SetStepdown(2.5);
    read = std::dynamic_pointer_cast<bvOpContour>(CreateMachineOpFromJSON(op.ToJSON()));
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 2.5);
    json_value bad;
    // Starts from a valid file so that the step-down is the only bad value; the reader then keeps
    // the 2.5 it already holds.
    bad.Assign(op.ToJSON());
    bad["stepdown"].SetDouble(-1.0);
    read->FromJSON(bad);
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 2.5);
}
