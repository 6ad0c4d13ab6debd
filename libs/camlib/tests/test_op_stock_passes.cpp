// Facing and stock-edge preparation: passes, rectangles, settings and job files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../bv/tests/log_capture.h"
#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/MaterialDefinition.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "op_moves.h"
#include "test_ops.h"

namespace {

// Checks the two stock operations by calling Generate directly on a box, with no setup around
// them. Generated runs an operation and splits its moves into passes, Plunges takes the height of
// each, and ExpectHeights compares those with a list. This box has its top at 0 and its bottom at
// -20, so depths come out as negative heights and 20 is the deepest cut. The typed tests at the
// end put both operations through the same JSON and feed checks, and capture the log where the
// reader must report what it did.
const BoundingBox kPassesBox(Point(0, 0, -20), Point(100, 60, 0));

std::vector<double> Plunges(const std::vector<RecordedPass>& passes)
{
    std::vector<double> z;
    for (const auto& p : passes)
        z.push_back(p.plunge);
    return z;
}

// The checks in here do not stop the test: after a failed run the caller still gets whatever
// passes the moves contain.
template <class Op>
std::vector<RecordedPass> Generated(Op& op, const BoundingBox& box = kPassesBox)
{
    EXPECT_TRUE(op.Generate(box, Point(0, 0, 0), bv::progress::Create()));
    EXPECT_FALSE(op.NeedsCalculation());
    return PassesOf(op.GetMoves());
}

void ExpectHeights(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << i;
}

}  // namespace

TEST(StockEdgePrep, CutsTheRectangleOneToolRadiusOutsideTheCutBackSides)
{
    bvOpStockEdgePrep op;
    op.SetTool(MakeTestTool(1, 6.0));
    op.SetMargins(2, 3);
    const auto passes = Generated(op);
    ASSERT_EQ(passes.size(), 1u);  // default depth 2 at step-down 2
    // In x the low side is 0 + 2 - 3 = -1 and the high side 100 - 2 + 3 = 101; in y the margin of
    // 3 cancels the radius, leaving 0 and 60. The first corner is repeated to close the rectangle.
    const std::vector<Point> expected = {{-1, 0, -2}, {101, 0, -2}, {101, 60, -2}, {-1, 60, -2}, {-1, 0, -2}};
    ASSERT_EQ(passes[0].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(passes[0].points[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(passes[0].points[i].y, expected[i].y, 1e-4) << i;
        EXPECT_NEAR(passes[0].points[i].z, expected[i].z, 1e-4) << i;
    }

    // A quarter inch is 6.35 mm, so with no margin the path starts one radius, 3.175 mm, outside
    // the box.
    op.SetTool(MakeTestTool(2, 0.25, Dimension::kInch));
    op.SetMargins(0, 0);
    EXPECT_NEAR(Generated(op)[0].points[0].x, -3.175, 1e-4);

    // Margins beyond half the box still give the same corner order.
    op.SetMargins(70, 50);
    // The sides have crossed: low x is 70 - 3.175 = 66.825 and high x is 30 + 3.175 = 33.175. They
    // are not swapped back, so the first corner has the larger x and y.
    const auto crossed = Generated(op)[0].points;
    EXPECT_GT(crossed[0].x, crossed[1].x);
    EXPECT_GT(crossed[0].y, crossed[2].y);
}

TEST(StockEdgePrep, PassesDownToTheEdgeDepth)
{
    struct Case {
        double depth, stepdown;
        std::vector<double> heights;
    };
    // A depth of 0 still gives one pass, at the top of the box, rather than none.
    const Case cases[] = {
        {8, 2, {-2, -4, -6, -8}},
        {3, 0, {-1, -2, -3}},   // no step-down counts as 1 mm
        {3, -5, {-1, -2, -3}},
        {0, 2, {0}},
        {30, 10, {-10, -20}},  // the box bottom stops it
    };
    for (const Case& c : cases) {
        bvOpStockEdgePrep op;
        op.SetMaxDepth(c.depth);
        op.SetStepdown(c.stepdown);
        ExpectHeights(Plunges(Generated(op)), c.heights);
    }
}

TEST(Facing, ClearsTheBoxInEqualPassesDownToTheDepth)
{
    struct Case {
        double depth, stepdown;
        std::vector<double> heights;
    };
    // The step-down is an upper limit, not the exact step: a depth of 2.5 at 1 takes three passes
    // of 0.833 each instead of two full ones and a thin last one. A step-down of 0 works as 1, so
    // the last row matches the first, and a depth of 40 ends at the bottom, 20 down.
    const Case cases[] = {
        {2, 1, {-1, -2}},
        {2.5, 1, {-2.5 / 3, -5.0 / 3, -2.5}},
        {0, 1, {0}},
        {40, 10, {-10, -20}},
        {2, 0, {-1, -2}},
    };
    for (const Case& c : cases) {
        bvOpFace op;
        op.SetStepover(6.0);
        op.SetMaxDepth(c.depth);
        op.SetStepdown(c.stepdown);
        const auto passes = Generated(op);
        ExpectHeights(Plunges(passes), c.heights);
        // Facing passes are level, so each point has exactly the height of the plunge that began
        // its pass.
        for (const auto& pass : passes)
            for (const Point& p : pass.points)
                ASSERT_EQ(p.z, pass.plunge);
    }

    bvOpFace op;
    op.SetStepover(6.0);
    op.SetStepdown(1.0);
    // The depth is not set here, so two passes at a step-down of 1 also pin the default depth.
    EXPECT_EQ(Generated(op).size(), 2u);
    EXPECT_EQ(op.GetMoves().size(), 8u);
}

TEST(Facing, EntryAngleAndExtraDistanceChangeNothing)
{
    bvOpFace plain;
    const auto expected = Generated(plain);
    bvOpFace::Parameters parameters = plain.GetParameters();
    EXPECT_EQ(parameters.tool, plain.GetTool());
    // The parameters were taken from the plain operation, so these two values are the only
    // difference between the runs, and the points must match exactly.
    parameters.entryAngle = 30;
    parameters.extraDistance = 5;
    bvOpFace other;
    other.SetParameters(parameters);
    const auto actual = Generated(other);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].points, expected[i].points);
}

TEST(StockOps, RefuseToRunWithoutAUsableToolOrWithAStepThatCannotEnd)
{
    bvOpFace face;
    ASSERT_TRUE(face.GetTool());  // a new one has the default tool
    bvOpFace::Parameters parameters = face.GetParameters();
    // A tool with no diameter and a missing tool are both turned down by a false result, not by an
    // exception.
    parameters.tool = MakeTestTool(1, 0.0);
    face.SetParameters(parameters);
    EXPECT_FALSE(face.Generate(kPassesBox, Point(), bv::progress::Create()));
    parameters.tool = nullptr;
    face.SetParameters(parameters);
    EXPECT_FALSE(face.Generate(kPassesBox, Point(), bv::progress::Create()));
    EXPECT_TRUE(face.GetMoves().empty());
    EXPECT_TRUE(face.NeedsCalculation());

    // A step of zero or less would never get across the box, so Generate throws instead of
    // looping. NaN is tried as well because every ordered comparison with it is false, and a plain
    // test for zero or less would let it through.
    for (double stepover : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        bvOpFace op;
        op.SetStepover(stepover);
        EXPECT_THROW(op.Generate(kPassesBox, Point(), bv::progress::Create()), bv::Exception) << stepover;
    }
    bvOpStockEdgePrep edge;
    // Infinity is the bad step-down here, since zero and negative ones count as 1 mm for this
    // operation.
    edge.SetStepdown(std::numeric_limits<double>::infinity());
    EXPECT_THROW(edge.Generate(kPassesBox, Point(), bv::progress::Create()), bv::Exception);
}

TEST(Facing, ACancelledClearingLeavesNoToolpath)
{
    bvOpFace op;
    // At this step-over the 60 mm side alone would take about 6000 lines, so there is plenty of
    // work for the cancel to save.
    op.SetStepover(0.01);
    auto progress = bv::progress::Create();
    // Cancelling before the call makes the outcome independent of timing.
    progress->Cancel();
    EXPECT_FALSE(op.Generate(kPassesBox, Point(), progress));
    EXPECT_TRUE(op.GetMoves().empty());
    EXPECT_TRUE(op.NeedsCalculation());
}

// The fixture has no state of its own. It lets each TYPED_TEST run once for each type in
// StockOpKinds, with TypeParam standing for the operation.
template <class Op>
class StockOpJson : public ::testing::Test {};
using StockOpKinds = ::testing::Types<bvOpFace, bvOpStockEdgePrep>;
TYPED_TEST_SUITE(StockOpJson, StockOpKinds);

TYPED_TEST(StockOpJson, StepDownStepOverAndDepthComeBackAsWritten)
{
    RegisterMachineOps();
    TypeParam op;
    // The three numbers differ, so a reader or writer that mixed up two of the keys would be
    // noticed.
    op.SetStepdown(1.0);
    op.SetStepover(3.0);
    op.SetMaxDepth(7.0);
    const json_value value = op.ToJSON();
    auto read = AsMachineOp2D(CreateMachineOpFromJSON(value));
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 1.0);
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 3.0);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<TypeParam>(read)->GetMaxDepth(), 7.0);
}

TYPED_TEST(StockOpJson, OlderFilesKeepTheStepOverUnderStepdown)
{
    TypeParam op;
    op.SetStepdown(1.5);
    op.SetStepover(3.0);
    json_value old;
    old.Assign(op.ToJSON());
    // A file without the stepover key is taken as the older form, in which stepdown held the
    // step-over. The 3.0 must therefore arrive as step-over, while the step-down falls to neither
    // 3.0 nor the 1.5 set above but keeps its default.
    old.RemoveMember("stepover");
    old["stepdown"].SetDouble(3.0);
    TypeParam read;
    const double defaultStepdown = read.GetStepdown().GetMM();
    LogCapture log;
    EXPECT_TRUE(read.FromJSON(old));
    EXPECT_DOUBLE_EQ(read.GetStepover().GetMM(), 3.0);
    EXPECT_DOUBLE_EQ(read.GetStepdown().GetMM(), defaultStepdown);
    EXPECT_NE(log.Text().find("older form"), std::string::npos);
}

TYPED_TEST(StockOpJson, ValuesThatCannotBeCutAreRefused)
{
    struct Case {
        const char* key;
        double value;
    };
    // Each row spoils one key of an otherwise good file. Only that setting may keep its earlier
    // value; the others must still be read, so one bad number does not cost the rest.
    const Case cases[] = {{"stepdown", -1.0},  {"stepover", -1.0}, {"tolerance", 0.0},
                          {"maxDepth", -2.0},  {"xMargin", -1.0},  {"stepdown", std::nan("")}};
    for (const Case& c : cases) {
        TypeParam op;
        json_value value;
        value.Assign(op.ToJSON());
        value[c.key].SetDouble(c.value);
        TypeParam read;
        // These are the values to fall back on: after a step-down of -1 in the file, the operation
        // must still have 0.5.
        read.SetStepdown(0.5);
        read.SetStepover(2.5);
        read.SetTolerance(Dimension::FromMM(0.01));
        read.SetMaxDepth(4.0);
        LogCapture log;
        read.FromJSON(value);
        const std::string key = c.key;
        EXPECT_DOUBLE_EQ(read.GetStepdown().GetMM(), key == "stepdown" ? 0.5 : op.GetStepdown().GetMM()) << key;
        EXPECT_DOUBLE_EQ(read.GetStepover().GetMM(), key == "stepover" ? 2.5 : op.GetStepover().GetMM()) << key;
        EXPECT_DOUBLE_EQ(read.GetTolerance().GetMM(), key == "tolerance" ? 0.01 : op.GetTolerance().GetMM()) << key;
        EXPECT_DOUBLE_EQ(read.GetMaxDepth(), key == "maxDepth" ? 4.0 : op.GetMaxDepth()) << key;
        // A margin belongs to edge preparation, so the facing operation is not asked to report a
        // bad one.
        if (std::string(c.key) != "xMargin" || std::is_same_v<TypeParam, bvOpStockEdgePrep>)
            EXPECT_NE(log.Text().find("refused"), std::string::npos) << c.key;
    }
}

// Its dialog takes a step-down of 0 (one pass at the top): a file keeps it.
TYPED_TEST(StockOpJson, AStepDownOfZeroIsKept)
{
    TypeParam op;
    op.SetStepdown(Dimension::FromMM(0.0));
    ASSERT_EQ(op.GetStepdown().GetMM(), 0.0);
    json_value value;
    value.Assign(op.ToJSON());
    TypeParam read;
    // Starting from 0.5 shows that the zero was read from the file, not left over.
    read.SetStepdown(0.5);
    LogCapture log;
    EXPECT_TRUE(read.FromJSON(value));
    EXPECT_EQ(read.GetStepdown().GetMM(), 0.0);
    EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
}

TYPED_TEST(StockOpJson, FeedsAndSpeedsComeFromTheToolGivenOrTheOwnOne)
{
    auto tool = MakeTestTool(5, 8.0);
    // The tool's own numbers, set next, are the ones the operation must take over unchanged.
    tool->SetAutomaticParameters(false);
    tool->SetFeedrate(Dimension::FromMM(900));
    tool->SetPlungerate(Dimension::FromMM(250));
    tool->SetStepover(Dimension::FromMM(4));
    tool->SetDepthPerPass(Dimension::FromMM(1.5));
    const MachineDefinition machine;
    const MaterialDefinition material;
    TypeParam op;
    op.MarkCalculated();
    // A null tool stands for the one the operation already has: it must not be lost, and applying
    // it to a new operation leaves the toolpath valid.
    op.ApplyFeedsAndSpeeds(machine, material, nullptr);
    EXPECT_FALSE(op.NeedsCalculation());
    EXPECT_NE(op.GetTool(), nullptr);

    // This brings in another tool, with a step-over of 4 and a step-down of 1.5, so the path has
    // to be calculated again.
    op.ApplyFeedsAndSpeeds(machine, material, tool);
    EXPECT_EQ(op.GetTool(), tool);
    EXPECT_EQ(op.GetRPM(), tool->GetRPM());
    EXPECT_DOUBLE_EQ(op.GetFeedrate().GetMM(), 900);
    EXPECT_DOUBLE_EQ(op.GetPlungeRate().GetMM(), 250);
    EXPECT_DOUBLE_EQ(op.GetStepover().GetMM(), 4);
    EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 1.5);
    EXPECT_TRUE(op.NeedsCalculation());
}
