/*
 * Runs cam_setup::Calculate against a fake target that records what it was asked for, then checks
 * the returned flag, the result code, the progress and the state left in the operations. The
 * fixture supplies stock, depth, target and root progress; a test adds operations, adjusts them
 * and calls Run, so every setting has to be in place before that call. An operation's generator
 * can be replaced, which lets a test copy out the region and box it is handed, or act out a
 * failure, a cancel or memory running out. The last test swaps the fake for a real heightmap, so
 * that the region comes from actual heights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/cl_cutter.h"
#include "fake_target.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// The stock's top is at z = 20 and the depth is 20, so by default the full height is machined;
// tests wanting another floor set a smaller depth. The code starts at -1 so that a run that left
// it unwritten would show up in the comparisons.
struct CalcFixture {
    cam_setup setup{L"Top Setup"};
    std::shared_ptr<FakeTarget> target = std::make_shared<FakeTarget>();
    std::shared_ptr<bv::progress> root = bv::progress::Create();
    int code = -1;

    CalcFixture()
    {
        setup.SetStock(MakeRectStock(Point(0, 0, 0), Point(100, 50, 20)));
        setup.SetMaxDepth(20.0);
    }
    std::shared_ptr<TestOp3D> Add3D(double toleranceMM = 0.01)
    {
        auto op = std::make_shared<TestOp3D>();
        op->SetTolerance(Dimension::FromMM(toleranceMM));
        setup.AddOp(op);
        return op;
    }
    bool Run() { return setup.Calculate(target, root, &code); }
};

// Shoelace sum, in double to keep precision in the products. The modulo joins the last point to
// the first; if the outline already repeats its first point, that extra edge adds zero. The
// absolute value makes the winding direction irrelevant, and an empty outline gives 0 without
// reaching the modulo.
double Area(const CPolylinef& outline)
{
    double a = 0.0;
    const auto& p = outline.points;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pointf& u = p[i];
        const Pointf& v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::fabs(a) / 2.0;
}

// Correct only while the islands lie inside the boundaries and neither set overlaps itself,
// because the areas are simply added and subtracted.
double NetArea(const MachineRegion::Polylines& region)
{
    double a = 0.0;
    for (const auto& b : region.boundaries)
        a += Area(b);
    for (const auto& i : region.islands)
        a -= Area(i);
    return a;
}

// Keeps a copy of the region the generator was given.
TestOp3D::Generator Capture(MachineRegion::Polylines& region, BoundingBox& box)
{
    // Both outputs are captured by reference, so the caller's variables must outlive the run.
    // Returning true lets the operation count as generated.
    return [&region, &box](TestOp3D&, const BoundingBox& b, const MachineRegion::Polylines& r, const Point&,
                           bv::progress&) {
        region = r;
        box = b;
        return true;
    };
}

}  // namespace

TEST(SetupCalculate, NoOperations)
{
    CalcFixture f;
    EXPECT_FALSE(f.Run());
    EXPECT_EQ(f.code, cam_setup::kNoOperations);
    // Progress is expected to be full even when the run fails at once, so that a display waiting
    // on it can finish.
    EXPECT_DOUBLE_EQ(f.root->GetFraction(), 1.0);
    EXPECT_EQ(f.target->transformCount, 0);
}

TEST(SetupCalculate, NothingToCalculateGeneratesNothing)
{
    struct Case {
        const char* name;
        std::function<void(TestOp3D&)> prepare;
    };
    const Case cases[] = {
        {"disabled", [](TestOp3D& op) { op.SetEnabled(false); }},
        {"calculated", [](TestOp3D& op) { op.MarkCalculated(); }},
    };
    for (const Case& c : cases) {
        CalcFixture f;
        auto op = f.Add3D();
        c.prepare(*op);
        // Having nothing to do counts as success, yet the code is kOther and not kAllSucceeded. A
        // failing generator gives kOther too, so the code alone does not tell the two apart; the
        // return value does.
        EXPECT_TRUE(f.Run()) << c.name;
        EXPECT_EQ(f.code, cam_setup::kOther) << c.name;
        EXPECT_DOUBLE_EQ(f.root->GetFraction(), 1.0) << c.name;
        EXPECT_EQ(f.target->clCalls, 0) << c.name;
        EXPECT_EQ(op->generateCount, 0) << c.name;
    }
}

// Operations that would be generated but have no tool to cut with are not a
// finished calculation: the setup fails and names them.
TEST(SetupCalculate, NoUsableToolFailsNamingTheOperations)
{
    CalcFixture f;
    auto sizeless = f.Add3D();
    sizeless->tool->SetDiameter(0.0);
    sizeless->SetDescription(L"Sizeless");
    auto toolless = f.Add3D();
    toolless->tool.reset();
    toolless->SetDescription(L"Toolless");
    // Its diameter is unusable as well, but it is already calculated and needs no tool, so it must
    // be absent from the names expected below.
    auto done = f.Add3D();
    done->tool->SetDiameter(-1.0);
    done->SetDescription(L"Done");
    done->MarkCalculated();

    EXPECT_FALSE(f.Run());
    EXPECT_EQ(f.code, cam_setup::kNoUsableTool);
    EXPECT_DOUBLE_EQ(f.root->GetFraction(), 1.0);
    EXPECT_EQ(f.target->clCalls, 0);
    EXPECT_EQ(sizeless->generateCount + toolless->generateCount, 0);
    EXPECT_EQ(OperationNames(OperationsWithoutTool(f.setup)), L"Sizeless, Toolless");
}

TEST(SetupCalculate, RunToleranceIsTheFinestWithinItsLimits)
{
    struct Case {
        std::vector<double> tolerances;
        double expected;
    };
    // The finest request wins and is then held between 0.0025 and 0.25: 0.001 is raised to 0.0025,
    // the finer of 0.3 and 0.4 is lowered to 0.25, and 0.01 passes unchanged.
    const Case cases[] = {{{0.001, 0.5}, 0.0025}, {{0.3, 0.4}, 0.25}, {{0.3, 0.01}, 0.01}};
    for (const Case& c : cases) {
        CalcFixture f;
        for (double t : c.tolerances)
            f.Add3D(t);
        EXPECT_TRUE(f.Run());
        EXPECT_DOUBLE_EQ(f.target->tolerance, c.expected);
        EXPECT_EQ(f.code, cam_setup::kAllSucceeded);
    }
}

TEST(SetupCalculate, SmallestToolSetsTheSamplingAndLargestTheWidth)
{
    CalcFixture f;
    auto small = f.Add3D(0.01);
    small->tool = MakeTestTool(1, 6.0, Dimension::kMM);
    small->tool->SetCornerRadius(3.0);
    auto large = f.Add3D(0.01);
    // Given in inches on purpose: compared as bare numbers 0.5 would be smaller than 6, but it is
    // 12.7 mm and must come out as the largest tool.
    large->tool = MakeTestTool(2, 0.5, Dimension::kInch);
    large->tool->SetShaftDiameter(0.25);
    large->tool->SetCornerRadius(0.25);
    auto ignored = f.Add3D(0.01);  // disabled: takes no part
    ignored->tool = MakeTestTool(3, 100.0, Dimension::kMM);
    ignored->SetEnabled(false);
    EXPECT_TRUE(f.Run());
    EXPECT_NEAR(f.target->toolSize, 12.7, 1e-12);
    // A third of the ball's radius at the tolerance height. For a 3 mm ball at 0.01 mm that is
    // sqrt(9 - 2.99 * 2.99), about 0.245, giving a step near 0.082 mm.
    const double step = small->tool->MakeCutter(Dimension::kMM, 0.0).RadiusAtHeight(0.01) / 3.0;
    EXPECT_DOUBLE_EQ(f.target->minSize, step);
    EXPECT_EQ(ignored->generateCount, 0);
}

// A flat tip's rim rests on a short edge anywhere between its ends' heights,
// so a geometry made for one keeps edges and facets far shorter than the
// sampling width a ball would allow (a fifth of the tolerance).
TEST(SetupCalculate, FlatTipsKeepShortFeaturesInTheGeometry)
{
    struct Case {
        const char* name;
        std::vector<double> cornerRadii;  // one 6 mm tool each, the first one smallest
        bool fine;
    };
    const Case cases[] = {
        {"ball", {3.0}, false},
        {"flat", {0.0}, true},
        {"bull-nose", {1.0}, true},
        {"a ball and a flat tool", {3.0, 0.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalcFixture f;
        for (double corner : c.cornerRadii) {
            auto op = f.Add3D(0.01);
            op->tool->SetCornerRadius(corner);
        }
        ASSERT_TRUE(f.Run());
        const auto first = f.setup.GetOps().front();
        const double width = first->GetTool()->MakeCutter(Dimension::kMM, 0.0).RadiusAtHeight(0.01) / 3.0;
        // With a tolerance of 0.01 the fine size is 0.002 mm, against about 0.082 for the ball. In
        // the mixed case the first tool is the ball, so expecting 0.002 there shows that one flat
        // tool is enough to require the fine geometry.
        EXPECT_DOUBLE_EQ(f.target->minSize, c.fine ? 0.01 / 5.0 : width);
    }
}

TEST(SetupCalculate, WholeStockRegionIsTheStockGrownByTheMargin)
{
    for (double margin : {0.0, 2.0}) {
        CalcFixture f;
        f.setup.SetMachineMargin(margin);
        f.setup.SetMaxDepth(8.0);
        MachineRegion::Polylines region;
        BoundingBox box;
        f.Add3D()->generator = Capture(region, box);
        ASSERT_TRUE(f.Run());
        ASSERT_EQ(region.boundaries.size(), 1u);
        EXPECT_TRUE(region.islands.empty());
        // Growing the rectangle rounds its corners. Each loses margin² * (1 - pi/4), the four
        // together margin² * (4 - pi): for margin 2 the area is 104 * 54 - 3.43, about 5612.6. The
        // tolerance widens with the margin to allow for arcs made of straight pieces.
        const double rounded = margin * margin * (4.0 - M_PI);
        EXPECT_NEAR(Area(region.boundaries[0]), (100 + 2 * margin) * (50 + 2 * margin) - rounded, 0.05 + margin);
        if (margin == 0.0) {
            // Without a margin the outline must stay a plain rectangle. It may or may not repeat
            // its first point to close itself, so a repeated one is not counted.
            size_t distinct = region.boundaries[0].points.size();
            if (region.boundaries[0].points.front() == region.boundaries[0].points.back())
                --distinct;
            EXPECT_EQ(distinct, 4u);
        }
        EXPECT_DOUBLE_EQ(box.min.x, -margin);
        EXPECT_DOUBLE_EQ(box.max.y, 50 + margin);
        // Stock top 20 less the depth of 8. The margin widens the box in x and y but leaves its z
        // range alone.
        EXPECT_DOUBLE_EQ(box.min.z, 12.0);
        EXPECT_DOUBLE_EQ(box.max.z, 20.0);
    }
}

TEST(SetupCalculate, BoundariesNarrowTheRegionInProgramZeroCoordinates)
{
    CalcFixture f;
    f.setup.SetProgramZero(ProgramZero::FromOrigin(Point(10, 10, 20)));
    // World (10..40, 10..30) is (0..30, 0..20) seen from program zero.
    f.setup.SetRegions({RectOutline(10, 10, 40, 30)}, {RectOutline(15, 15, 20, 20)});
    MachineRegion::Polylines region;
    BoundingBox box;
    f.Add3D()->generator = Capture(region, box);
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.target->lastFrame.origin.x, 10.0);
    ASSERT_EQ(region.boundaries.size(), 1u);
    // 30 * 20, as no margin is set here. Islands are not part of this sum, which is why they are
    // checked separately.
    EXPECT_NEAR(Area(region.boundaries[0]), 600.0, 1e-3);
    // The whole-stock flag leaves exclusions out of the region.
    EXPECT_TRUE(region.islands.empty());
    // World (11, 11), inside the boundary. The next point is world (45, 15): still on the stock,
    // but past the boundary's edge at x = 40.
    EXPECT_TRUE(region.IsInside(Point(1, 1, 0)));
    EXPECT_FALSE(region.IsInside(Point(35, 5, 0)));
}

TEST(SetupCalculate, AroundThePartTheOutlineGrowsAndExclusionsCut)
{
    CalcFixture f;
    f.setup.SetMachineEntireStock(false);
    f.setup.SetMachineMargin(5.0);
    f.setup.SetMaxDepth(10.0);
    f.setup.SetRegions({}, {RectOutline(40, 10, 45, 15)});
    f.target->outlines = {RectOutline2d(30, 10, 70, 40)};
    MachineRegion::Polylines region;
    BoundingBox box;
    f.Add3D(0.01)->generator = Capture(region, box);
    ASSERT_TRUE(f.Run());
    // The target is asked for its outline at the floor of the cut, stock top 20 less depth 10.
    EXPECT_DOUBLE_EQ(f.target->outlineHeight, 10.0);
    // The outline's left edge at x = 30 moves out to 25 with the margin of 5, so 27 is in and 22
    // is out.
    EXPECT_TRUE(region.IsInside(Point(27, 25, 0)));   // inside the margin
    EXPECT_FALSE(region.IsInside(Point(22, 25, 0)));  // beyond it
    EXPECT_FALSE(region.IsInside(Point(42, 12, 0)));  // excluded
    EXPECT_TRUE(region.IsInside(Point(50, 25, 0)));
    // The 40 x 30 outline grows to 50 x 40. Taking off about 21.5 for the rounded corners and 25
    // for the 5 x 5 exclusion leaves roughly 1953.5.
    EXPECT_NEAR(NetArea(region), 50.0 * 40.0 - 25.0 * (4.0 - M_PI) - 25.0, 1.0);
}

TEST(SetupCalculate, AFailingGeneratorStopsTheWalk)
{
    CalcFixture f;
    auto first = f.Add3D();
    auto failing = f.Add3D();
    failing->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                            bv::progress&) { return false; };
    auto third = f.Add3D();
    EXPECT_FALSE(f.Run());
    EXPECT_EQ(f.code, cam_setup::kOther);
    // Work finished before the failure stays valid. The failing operation and the one after it
    // remain to be calculated, so a later run can pick up from there.
    EXPECT_FALSE(first->NeedsCalculation());
    EXPECT_TRUE(failing->NeedsCalculation());
    EXPECT_TRUE(third->NeedsCalculation());
    EXPECT_EQ(third->generateCount, 0);
    EXPECT_DOUBLE_EQ(f.root->GetFraction(), 1.0);
}

TEST(SetupCalculate, OutOfMemoryInTheSecondOfThree)
{
    CalcFixture f;
    auto first = f.Add3D();
    auto second = f.Add3D();
    second->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                           bv::progress&) -> bool { throw std::bad_alloc(); };
    auto third = f.Add3D();
    EXPECT_FALSE(f.Run());
    EXPECT_EQ(f.code, cam_setup::kOutOfMemory);
    // The toolpath completed before memory ran out is kept, not discarded with the failed one.
    EXPECT_EQ(first->moves.size(), 1u);
    EXPECT_FALSE(first->NeedsCalculation());
    EXPECT_TRUE(second->NeedsCalculation());
    EXPECT_EQ(third->generateCount, 0);
}

TEST(SetupCalculate, OutOfMemoryOrNoGeometryWhileAnalysing)
{
    for (bool throws : {true, false}) {
        CalcFixture f;
        f.target->throwBadAlloc = throws;
        // Set in both passes. When the target also throws, the exception must decide the code;
        // otherwise the absent geometry alone has to end the run with kOther.
        f.target->makeGeometry = false;
        auto op = f.Add3D();
        EXPECT_FALSE(f.Run());
        EXPECT_EQ(f.code, throws ? cam_setup::kOutOfMemory : cam_setup::kOther);
        EXPECT_EQ(op->generateCount, 0);
        EXPECT_DOUBLE_EQ(f.root->GetFraction(), 1.0);
    }
}

TEST(SetupCalculate, ACancelledOperationIsNeverCalculated)
{
    CalcFixture f;
    auto op = f.Add3D();
    // A generator that notices nothing and claims success, its toolpath
    // whole, after the cancel: the toolpath is not kept out of date.
    auto root = f.root;
    // The lambda holds the root progress itself, because the cancel has to hit the whole run and
    // not just the progress passed to this operation.
    op->generator = [root](TestOp3D& self, const BoundingBox& box, const MachineRegion::Polylines&, const Point&,
                           bv::progress&) {
        self.moves.push_back(std::make_shared<CPlungeMove>(box.min.z));
        root->Cancel();
        return true;
    };
    auto next = f.Add3D();
    EXPECT_FALSE(f.Run());
    EXPECT_TRUE(op->NeedsCalculation());
    // The moves must be gone, not merely marked out of date, although the generator returned true.
    EXPECT_TRUE(op->moves.empty());
    EXPECT_EQ(next->generateCount, 0);
}

TEST(SetupCalculate, TwoDimensionalOperationsGetTheBoxAndSkipTheRegion)
{
    CalcFixture f;
    f.setup.SetMachineMargin(1.0);
    f.setup.SetMaxDepth(5.0);
    // Added by hand because the fixture's helper makes 3D operations.
    auto op = std::make_shared<TestOp2D>();
    f.setup.AddOp(op);
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(op->generateCount, 1);
    ASSERT_EQ(op->moves.size(), 1u);
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_EQ(f.code, cam_setup::kAllSucceeded);
}

TEST(SetupCalculate, AroundAReliefTheRegionFollowsItsRaisedPart)
{
    cam_setup setup(L"Top Setup");
    setup.SetStock(MakeRectStock(Point(0, 0, -10), Point(40, 40, 5)));
    setup.SetMaxDepth(3.0);  // the outline is taken at z = 5 - 3, through the block's sides
    setup.SetMachineEntireStock(false);
    setup.SetMachineMargin(2.0);
    // 40 x 40 cells of 1 mm, a 10 x 10 block raised to 4 in the middle.
    auto relief = std::make_shared<heightmap_geometry>(40, 40, 1.0, 1.0, Point(0, 0, 0));
    // Cells 15 to 24 at 1 mm each cover 15 to 25 mm in both directions. The cut at z = 2 passes
    // between the base at 0 and the top at 4, so the outline is this block alone.
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x)
            relief->SetHeight(x, y, 4.0);
    auto op = std::make_shared<TestOp3D>();
    MachineRegion::Polylines region;
    BoundingBox box;
    op->generator = Capture(region, box);
    setup.AddOp(op);
    int code = -1;
    ASSERT_TRUE(setup.Calculate(relief, bv::progress::Create(), &code));
    EXPECT_EQ(code, cam_setup::kAllSucceeded);
    EXPECT_NE(op->lastModel, nullptr);
    EXPECT_NE(op->lastNet, nullptr);
    EXPECT_TRUE(region.IsInside(Point(20, 20, 0)));
    // The margin of 2 moves the block's left side from x = 15 to 13, which puts 13.5 just inside.
    EXPECT_TRUE(region.IsInside(Point(13.5, 20, 0)));  // within the margin of the block
    EXPECT_FALSE(region.IsInside(Point(5, 5, 0)));     // far from it
}
