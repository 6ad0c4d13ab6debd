// Z-level roughing run on small models: the run frame (tool, settings, net,
// cancel), the levels, the pockets of a level, the passes and their entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpRough.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "cancel_once_started.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"
#include "recording_output.h"
#include "rough_test_support.h"
#include "safety_kit.h"
#include "test_ops.h"

namespace {

using roughtest::Level;
using roughtest::Pass;
using cltest::Tri;

// Two triangles that share the diagonal from (x0, y0) to (x1, y1). With x0 < x1 and y0 < y1 both
// run counter-clockwise seen from above, so their normals point up; swapping a pair of limits
// turns the plate over.
std::vector<Tri> Plate(double x0, double y0, double x1, double y1, double z)
{
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}, {{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

// A 20 x 20 x 10 block centred on a floor that covers a 60 x 60 stock.
std::vector<Tri> BlockOnFloor()
{
    std::vector<Tri> t = cltest::MakeBoxOnFloor(-10, -10, 10, 10, 0, 10);
    // The floor reaches 5 mm past the stock box of -30 to 30 that goes with this model. A cutter
    // centred on the stock's edge, 3.56 mm in radius at its widest here, therefore still stands
    // wholly over the floor and not over its rim.
    const std::vector<Tri> floor = Plate(-35, -35, 35, 35, 0);
    t.insert(t.end(), floor.begin(), floor.end());
    return t;
}

// Owns everything one run of the operation takes, so that a test changes a setting or the region
// and then calls Generate. The model, the net and the operation outlive the call: a second
// Generate on the same object meets the net of the first, which the reuse and cancel tests depend
// on.
struct RoughRun {
    std::shared_ptr<bv::cl_geometry> model;
    BoundingBox box;
    MachineRegion::Polylines region;
    std::shared_ptr<bv::cl_net> net;
    bvOpRough op;

    RoughRun(const std::vector<Tri>& tris, const BoundingBox& b, double toolDiameter = 6.0)
        : model(cltest::MakeGrid(tris, toolDiameter)),
          box(b),
          region(cltest::SquareRegion(b.min.x, b.min.y, b.max.x, b.max.y)),
          net(std::make_shared<bv::cl_net>(0.01))
    {
        op.SetTool(MakeTestTool(5, toolDiameter));
        // Many expected heights rest on this tolerance: over a plate at 0 with no stock to leave,
        // the lowest level lies one tolerance up, at 0.02. A test that needs other settings
        // overrides them before it generates.
        op.SetTolerance(Dimension::FromMM(0.02));
        op.SetStepover(Dimension::FromMM(toolDiameter / 2));
        op.SetStepdown(Dimension::FromMM(2.5));
        op.SetStockToLeave(Dimension::FromMM(0.0));
        op.SetConformal(false);
    }

    bool Generate(std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        testing::internal::CaptureStdout();  // the net prints its timings
        bool result = false;
        try {
            result = op.Generate(model, net, box, region, Point(0, 0, 0), progress);
        } catch (...) {
            // The capture has to end on this path as well. GoogleTest allows one stdout capture at
            // a time, so a refused run that left it open would abort the program at the next
            // CaptureStdout. The rethrow keeps the exception's type for the tests that expect
            // bv::Exception.
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
        return result;
    }
    std::vector<Level> Levels() const { return roughtest::ReadLevels(op.GetMoves()); }
};

// XY distance from p to the rectangle [x0, x1] x [y0, y1].
double DistanceToRect(const Point& p, double x0, double y0, double x1, double y1)
{
    // Each max gives how far p lies outside the rectangle on one axis, or 0 between its sides, so
    // a point inside is at distance 0 and one off a corner is measured to that corner. For the
    // square of half-width 10, (13, 14) gives hypot(3, 4) = 5.
    return std::hypot(std::max({x0 - p.x, p.x - x1, 0.0}), std::max({y0 - p.y, p.y - y1, 0.0}));
}

// XY distance from p to the square [-h, h] x [-h, h].
double DistanceToSquare(const Point& p, double h) { return DistanceToRect(p, -h, -h, h, h); }

// Sums the cross products of successive arms from the centre, which is twice the signed area the
// path sweeps around it. Going from (1, 0) to (0, 1) about the origin adds 1, so a positive sum is
// counter-clockwise. Only the sign is of use to the caller; the size grows with the radius.
double SignedTurn(const std::vector<Point>& path, const Point& centre)
{
    double turn = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i)
        turn += (path[i - 1].x - centre.x) * (path[i].y - centre.y) - (path[i - 1].y - centre.y) * (path[i].x - centre.x);
    return turn;
}

// Reaches the inherited tool pointer from a derived class, to put the operation in the state of
// having no tool at all.
class NoToolRough : public bvOpRough {
public:
    void DropTool() { tool.reset(); }
};

}  // namespace

TEST(RoughFrame, AnInvalidToolIsRefusedBeforeAnyNetIsBuilt)
{
    const char* names[] = {"no tool", "zero diameter", "negative diameter"};
    for (int c = 0; c < 3; ++c) {
        RoughRun run(Plate(-10, -10, 10, 10, 0), BoundingBox(Point(-10, -10, -1), Point(10, 10, 3)));
        // The operation under test is this one, not run.op, which already has a valid tool; run
        // only lends its model, net, box and region.
        NoToolRough op;
        if (c == 0)
            op.DropTool();
        else
            op.SetTool(MakeTestTool(1, c == 1 ? 0.0 : -3.0));
        try {
            op.Generate(run.model, run.net, run.box, run.region, Point(), bv::progress::Create());
            ADD_FAILURE() << names[c] << ": no exception";
        } catch (const bv::Exception& e) {
            // The whole text is compared, prefix included, so rewording the message in the
            // operation breaks this test.
            EXPECT_STREQ(e.what(), "CParallelFinish3::Calculate() - Invalid tool") << names[c];
        }
        // The net belongs to the caller and would show a build even after the exception. Finding
        // it unbuilt proves that the tool is checked first, before the costly step.
        EXPECT_FALSE(run.net->IsBuilt()) << names[c];
        EXPECT_TRUE(op.NeedsCalculation()) << names[c];
        EXPECT_FALSE(op.HoldsRunState()) << names[c];
    }
}

TEST(RoughFrame, SettingsThatWouldLoopOrExplodeAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(bvOpRough&)> set;
        double boxTop;
    };
    // A step-down of 0 or less would not get any lower, and a NaN makes every ordered comparison
    // false, so a plain test for "zero or less" lets it through. The last case leaves -4 on a 6 mm
    // tool: a radius of 3 - 4 = -1.
    const Case cases[] = {
        {"step-down 0", [](bvOpRough& op) { op.SetStepdown(Dimension::FromMM(0.0)); }, 3},
        {"step-down negative", [](bvOpRough& op) { op.SetStepdown(Dimension::FromMM(-1.0)); }, 3},
        {"step-down not a number", [](bvOpRough& op) { op.SetStepdown(Dimension::FromMM(std::nan(""))); }, 3},
        {"stepover 0", [](bvOpRough& op) { op.SetStepover(Dimension::FromMM(0.0)); }, 3},
        {"stock to leave infinite",
         [](bvOpRough& op) { op.SetStockToLeave(Dimension::FromMM(HUGE_VAL)); }, 3},
        {"stock to leave eats the tool", [](bvOpRough& op) { op.SetStockToLeave(Dimension::FromMM(-4.0)); }, 3},
    };
    for (const Case& c : cases) {
        RoughRun run(Plate(-5, -5, 5, 5, 0), BoundingBox(Point(-5, -5, -1), Point(5, 5, c.boxTop)));
        c.set(run.op);
        // A refusal must leave the operation as if it had not run: still in need of calculation,
        // and with the state of the run released although Generate was left by an exception.
        EXPECT_THROW(run.Generate(), bv::Exception) << c.name;
        EXPECT_TRUE(run.op.NeedsCalculation()) << c.name;
        EXPECT_FALSE(run.op.HoldsRunState()) << c.name;
    }
}

// Levels are bounded by the memory of their toolpath, not by a count: a full
// sheet 100 deep roughed with a 3.175 cutter at 40 % in levels of 0.1 fits a
// desktop (the check alone), and 1000 mm of depth at 0.002 mm a level is
// refused on a computer too small for it, naming the need, before any level.
TEST(RoughFrame, LevelsAreBoundedByTheMemoryOfTheirToolpath)
{
    // Stands in for the real memory size, so the result does not depend on the computer that runs
    // the test. The sheet below has 100 / 0.1 = 1000 levels and a stepover of 0.4 * 3.175 = 1.27.
    const bv::ScopedComputerMemory desktop(16ull << 30);
    EXPECT_LT(bvOpRough::ToolpathBytes(Point(1220, 2440, 100), 1000, 0.4 * 3.175, 0.0),
              static_cast<double>(bv::GetComputerMemoryBytes()));
    EXPECT_LT(bvOpRough::ToolpathBytes(Point(1220, 2440, 100), 1000, 0.4 * 3.175, 1.12),
              static_cast<double>(bv::GetComputerMemoryBytes()));

    // Takes over from the 16 GB above while that object is still alive; the two are undone in
    // reverse order at the end of the test. The box is about 1000 deep, which at 0.002 a level
    // makes some 500,000 levels.
    const bv::ScopedComputerMemory small(64ull << 20);
    RoughRun run(Plate(-5, -5, 5, 5, 0), BoundingBox(Point(-5, -5, -1), Point(5, 5, 1000)));
    run.op.SetStepdown(Dimension::FromMM(0.002));
    try {
        run.Generate();
        ADD_FAILURE() << "500,000 levels were accepted on a computer of 64 MB";
    } catch (const bv::Exception& e) {
        const std::string message = e.GetMessage();
        // Only the end of the message is matched, because the size it names before that follows
        // from the estimate and changes with it.
        EXPECT_NE(message.find(" for its toolpath; this computer has 64 MB."), std::string::npos) << message;
    }
    EXPECT_TRUE(run.op.NeedsCalculation());
    EXPECT_TRUE(run.op.GetMoves().empty());
}

TEST(RoughFrame, NetSpacingCutterAndReuse)
{
    RoughRun run(BlockOnFloor(), BoundingBox(Point(-30, -30, 0), Point(30, 30, 15)));
    run.op.SetStockToLeave(Dimension::FromMM(0.5));
    run.op.SetStepdown(Dimension::FromMM(6.0));
    run.op.SetConformal(true);
    auto progress = bv::progress::Create();
    ASSERT_TRUE(run.Generate(progress));
    EXPECT_FALSE(run.op.NeedsCalculation());
    EXPECT_FALSE(run.op.HoldsRunState());

    const double tol = 0.02;
    // The net is built for the tool widened by the stock to leave alone, 3 + 0.5 = 3.5 in radius.
    // The levels add three tolerances to that: 3.5 + 3 * 0.02 = 3.56. Mixing up the two cutters
    // would shift the allowance by 0.06.
    const bv::cl_cutter netCutter = run.op.GetTool()->MakeCutter(Dimension::kMM, 0.5);
    // The spacing follows the cutter's radius one tolerance above its tip, but does not drop below
    // 2 * 0.02 / 5 = 0.008, so a cutter with a sharp tip cannot ask for a net of zero spacing.
    EXPECT_DOUBLE_EQ(run.op.GetNetSpacing(),
                     std::max(netCutter.RadiusAtHeight(tol) / std::sqrt(2.0), 2 * tol / 5));
    // The net keeps the cutter it was built with; the levels project with a wider one.
    EXPECT_TRUE(run.net->cutter.IsEqual(netCutter));
    EXPECT_DOUBLE_EQ(run.op.GetCutter().GetRadius(), 3.0 + 0.5 + 3 * tol);

    // One child for each stage, in the order they run: the net first, then the levels.
    ASSERT_EQ(progress->GetChildCount(), 2);
    EXPECT_EQ(progress->GetChild(0)->GetText(), L"Offsetting Surface");
    EXPECT_EQ(progress->GetChild(1)->GetText(), L"Roughing Toolpath");

    // A mark left in the net survives a second run with the same arguments.
    ASSERT_FALSE(run.net->xFibres.empty());
    ASSERT_FALSE(run.net->xFibres[0].empty());
    // The mark lies far outside a model that ends at 35, so a rebuilt net would not hold it by
    // chance, and 1234.5 is exact in single precision, which allows the comparison for equality.
    run.net->xFibres[0][0].p.x = 1234.5f;
    ASSERT_TRUE(run.Generate());
    EXPECT_EQ(run.net->xFibres[0][0].p.x, 1234.5f);
    // A changed stock to leave builds it again.
    run.op.SetStockToLeave(Dimension::FromMM(0.25));
    // The stock to leave is part of the net's cutter, so the old net no longer fits; keeping it
    // would leave 0.5 on the part where 0.25 was asked for. The mark being gone shows the rebuild.
    ASSERT_TRUE(run.Generate());
    EXPECT_NE(run.net->xFibres[0][0].p.x, 1234.5f);
}

TEST(RoughFrame, CancelledDuringTheLevelsStillNeedsCalculation)
{
    RoughRun run(BlockOnFloor(), BoundingBox(Point(-30, -30, 0), Point(30, 30, 15)));
    // Thin levels give the cancel something to interrupt: 14.98 of depth at 0.5 makes 30 levels.
    run.op.SetStepdown(Dimension::FromMM(0.5));
    ASSERT_TRUE(run.Generate());  // the net is then reused and the cancel lands in the levels
    const std::size_t full = run.op.GetMoves().size();

    auto progress = bv::progress::Create();
    const bool result = RunCancelledOnceStarted(progress, [&] { return run.Generate(progress); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(run.op.NeedsCalculation());
    // Levels finished before the cancel may leave moves behind. The count only has to fall short
    // of the full run, and NeedsCalculation is what tells a caller not to use them.
    EXPECT_LT(run.op.GetMoves().size(), full);
    EXPECT_FALSE(run.op.HoldsRunState());

    // A cancel made before the run starts is not forgotten.
    auto early = bv::progress::Create();
    early->Cancel();
    EXPECT_FALSE(run.Generate(early));
    EXPECT_TRUE(run.op.NeedsCalculation());
}

TEST(RoughLevels, EqualLevelsDownToTheBottom)
{
    // Plate at 0, tolerance 0.02: bottom 0.02; top 2.5 step-downs above it.
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -2), Point(10, 10, 0.02 + 2.5 * 2.0)));
    // The 5 mm of depth is 2.5 step-downs, rounded up to 3 equal levels of 1.667 at 3.353, 1.687
    // and 0.02. The step-down is thus an upper limit: the levels are thinned to fit, with no thin
    // remainder at the bottom.
    run.op.SetStepdown(Dimension::FromMM(2.0));
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 3u);
    const double step = 5.0 / 3.0;
    for (int i = 0; i < 3; ++i) {
        const double z = 5.02 - (i + 1) * step;
        EXPECT_EQ(levels[i].comment, fmt::format("Roughing Level Depth: {:.3f}", z));
        ASSERT_FALSE(levels[i].passes.empty());
        for (const Pass& pass : levels[i].passes)
            for (const Point& p : pass.points)
                EXPECT_NEAR(p.z, z, 1e-5);
    }
    // The last level has to meet the bottom exactly in single precision; subtracting a rounded
    // step again and again could end slightly beside it.
    EXPECT_EQ(static_cast<float>(levels[2].passes[0].points[0].z), 0.02f);
}

TEST(RoughLevels, ABoxBelowTheBottomGivesNothing)
{
    // The box ends at 0.01, under the bottom of 0.02, so there is no depth to divide. That counts
    // as a finished run with an empty toolpath, not as a failure.
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -2), Point(10, 10, 0.01)));
    EXPECT_TRUE(run.Generate());
    EXPECT_TRUE(run.op.GetMoves().empty());
    EXPECT_FALSE(run.op.NeedsCalculation());
}

TEST(RoughLevels, CommentKeepsTheSignAndThreeDecimalsInAnyLocale)
{
    // Plate just below -3.5: the only level lies at bottom = -3.5.
    RoughRun run(Plate(-20, -20, 20, 20, -3.52), BoundingBox(Point(-10, -10, -5), Point(10, 10, -2)));
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since a later setlocale call may overwrite the text the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // The German locale may not be installed. The run then takes place in the current locale, and
    // the check of the comment still holds.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const std::locale savedGlobal = comma ? std::locale::global(std::locale("de_DE.UTF-8")) : std::locale();
    const bool generated = run.Generate();
    if (comma) {
        // The C++ locale goes back first: installing a named one also sets the C locale, so the
        // saved C locale must be put back after it. Both are restored before the first ASSERT,
        // whose early return would otherwise leave a decimal comma to the tests that follow.
        std::locale::global(savedGlobal);
        std::setlocale(LC_ALL, saved.c_str());
    }
    ASSERT_TRUE(generated);
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].comment, "Roughing Level Depth: -3.500");
}

TEST(RoughLevels, AFreeAreaThatMissesTheRegionGivesTheCommentAlone)
{
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -2), Point(10, 10, 6)));
    // The region lies wholly outside the box. The levels come from the box and the model, (6 -
    // 0.02) / 2.5 rounded up to 3, so they keep their comments while no pass is left in them.
    run.region = cltest::SquareRegion(100, 100, 110, 110);
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 3u);
    for (const Level& level : levels)
        EXPECT_TRUE(level.passes.empty()) << level.comment;
}

TEST(RoughLevels, ACavityBelowTheLevelIsAPocketOfItsOwn)
{
    // The block's top is at 20, its pocket's floor at 12, the island's top at 17.
    const cltest::KitFixture f = cltest::PocketWithIsland();
    RoughRun run(f.triangles, BoundingBox(Point(-10, -10, 0), Point(70, 70, 21)));
    run.op.SetStepdown(Dimension::FromMM(3.0));
    ASSERT_TRUE(run.Generate());
    int levelsWithBoth = 0;
    for (const Level& level : run.Levels()) {
        const double z = roughtest::LevelZ(level);
        // Only between the pocket's floor and the block's top are there two separate areas to
        // clear, one in the cavity and one around the block.
        if (z >= 20.0 || z <= 12.0)
            continue;
        bool inside = false, outside = false;
        for (const Pass& pass : level.passes) {
            bool passInside = false, passOutside = false;
            for (const Point& p : pass.points) {
                const bool in = p.x > 10 && p.x < 50 && p.y > 15 && p.y < 45;
                const bool out = p.x < 0 || p.x > 60 || p.y < 0 || p.y > 60;
                EXPECT_TRUE(in || out) << "a pass over the block's top at " << p.x << " " << p.y;
                passInside |= in;
                passOutside |= out;
                // Below 17 the island stands in the level as well, and the tool's centre must keep
                // its radius of 3 from it, less 0.05 for the tolerances. Above 17 a pass may cross
                // it.
                if (in && z < 17.0) {
                    EXPECT_GT(DistanceToRect(p, 25, 25, 35, 35), 3.0 - 0.05)
                        << "a pass into the island at " << p.x << " " << p.y;
                }
            }
            // A pass with points on both sides would cut through the block's wall on its way, even
            // if no single point lies over the top.
            EXPECT_FALSE(passInside && passOutside) << "a pass that leaves its pocket";
            inside |= passInside;
            outside |= passOutside;
        }
        levelsWithBoth += inside && outside;
    }
    // Without this the loop could pass having met no level that clears both areas.
    EXPECT_GE(levelsWithBoth, 2);
}

// The fixture of a block in stock: the passes keep the stock to leave and
// clear the whole free area.
TEST(RoughLevels, BlockInStockLeavesTheStockAndClearsTheRest)
{
    const double tol = 0.02, leave = 0.5, radius = 3.0;
    RoughRun run(BlockOnFloor(), BoundingBox(Point(-30, -30, 0), Point(30, 30, 15)));
    run.op.SetStockToLeave(Dimension::FromMM(leave));
    run.op.SetTolerance(Dimension::FromMM(tol));
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    // The floor as the widened cutter sees it is 0.5 up: 15 - 0.52 deep in 2.5 mm levels.
    ASSERT_EQ(levels.size(), 6u);
    // The depth of 14.48 at 2.5 rounds up to 6 levels of 2.413 each: 12.587, 10.173, 7.76, 5.347,
    // 2.933 and 0.52.
    const double band = (15.0 - roughtest::LevelZ(levels.back())) / 6;
    EXPECT_NEAR(band, (15.0 - 0.52) / 6, 1e-3);

    int below = 0;
    for (const Level& level : levels) {
        const double z = roughtest::LevelZ(level);
        ASSERT_FALSE(level.passes.empty()) << level.comment;
        std::vector<std::pair<Point, Point>> segments;
        for (const Pass& pass : level.passes) {
            EXPECT_TRUE(pass.plunge);
            // Down to the band's height above the level plus ten tolerances.
            EXPECT_NEAR(pass.approach.z, pass.points[0].z + band + 10 * tol, 1e-3);
            for (std::size_t k = 0; k < pass.points.size(); ++k) {
                const Point& p = pass.points[k];
                EXPECT_NEAR(p.z, z, 1e-3);
                // The outline is simplified twice at the tolerance and snapped
                // to the polygon library's 0.001 mm grid on the way.
                if (z < 10.0) {
                    // The least distance allowed is 3 + 0.5 - 0.04 - 0.002 = 3.458 from the block
                    // to the tool's centre.
                    EXPECT_GE(DistanceToSquare(p, 10.0), radius + leave - 2 * tol - 0.002) << p.x << " " << p.y;
                }
                if (k > 0)
                    segments.emplace_back(pass.points[k - 1], p);
            }
        }
        // The sampling below takes the block as standing in the level, so the two levels above its
        // top at 10 are left out.
        if (z >= 10.0)
            continue;
        ++below;
        // Every point of material beside the block's allowance is within the
        // cutter's reach of some pass.
        for (double x = -29.75; x <= 29.75; x += 0.5) {
            for (double y = -29.75; y <= 29.75; y += 0.5) {
                const Point q(x, y, z);
                // Points up to 0.55 from the block belong to the stock to leave, with 0.05 to
                // spare, and are meant to stay uncut.
                if (DistanceToSquare(q, 10.0) < leave + 0.05)
                    continue;
                double nearest = HUGE_VAL;
                for (const auto& s : segments)
                    nearest = std::min(nearest, PointSegmentDistanceXY(s.first, s.second, q));
                // Coverage is measured to the segments of the passes, not to their points, because
                // a long straight cut has points only at its ends. ASSERT stops at the first uncut
                // spot; each level has 120 x 120 samples.
                ASSERT_LE(nearest, radius + 1e-3) << "uncut at " << x << " " << y << " in " << level.comment;
            }
        }
    }
    // Confirms that the coverage check really ran, on the levels at 7.76, 5.347, 2.933 and 0.52.
    EXPECT_EQ(below, 4);
}

TEST(RoughLevels, LevelsSharedOutOverTheWorkersGiveTheMovesOfOneThread)
{
    // Two blocks of different heights and a cavity give levels with several
    // pockets and islands; each setting that changes how a pass is made.
    std::vector<Tri> model = BlockOnFloor();
    // The second block is 5 high and stands 2 mm from the first in both X and Y, a gap too narrow
    // for the 6 mm tool.
    for (const Tri& t : cltest::MakeBoxOnFloor(12, -25, 25, -12, 0, 5))
        model.push_back(t);
    struct Case {
        const char* name;
        bool conformal, rings, ramps;
    };
    const Case cases[] = {{"flat zig-zag", false, false, false},
                          {"conformal zig-zag", true, false, false},
                          {"rings with ramps", false, true, true},
                          {"conformal with ramps", true, false, true}};
    for (const Case& c : cases) {
        const auto calls = [&](bool oneThread) {
            // Each call starts from a new run with its own net, so the second result cannot borrow
            // anything from the first.
            RoughRun run(model, BoundingBox(Point(-30, -30, 0), Point(30, 30, 15)));
            run.op.SetStepdown(Dimension::FromMM(3.0));
            run.op.SetStockToLeave(Dimension::FromMM(0.5));
            run.op.SetConformal(c.conformal);
            run.op.SetContourPath(c.rings);
            run.op.SetEnableRamping(c.ramps);
            // Held in an optional so that it exists only for the reference run; it lives until the
            // lambda returns and so covers the whole of Generate.
            std::optional<InlineParallelFor> inlineSteps;
            if (oneThread)
                inlineSteps.emplace();
            EXPECT_TRUE(run.Generate()) << c.name;
            RecordingOutput out(false);
            for (const auto& m : run.op.GetMoves())
                m->Output(out);
            return out.calls;
        };
        const std::vector<std::string> threaded = calls(false);
        // Two empty toolpaths would be equal too; this makes sure that there is something to
        // compare. The comparison that follows covers the order of the moves as well as their
        // values.
        EXPECT_GT(threaded.size(), 100u) << c.name;
        EXPECT_EQ(threaded, calls(true)) << c.name;
    }
}

TEST(RoughPasses, ParallelPassesRunAlongXThenCloseAroundOutlineAndIslands)
{
    RoughRun run(BlockOnFloor(), BoundingBox(Point(-30, -30, 0), Point(30, 30, 15)));
    run.op.SetStepdown(Dimension::FromMM(8.0));
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 2u);
    // With a step-down of 8 the 14.98 of depth gives levels at 7.51 and 0.02; the lower one is
    // used.
    const std::vector<Pass>& passes = levels[1].passes;  // below the block's top
    ASSERT_GE(passes.size(), 3u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::vector<Point>& p = passes[i].points;
        const bool closed = p.size() > 2 && p.front().DistanceXY(p.back()) < 1e-4;
        // The addition avoids size() - 2, which would wrap around in unsigned arithmetic for a
        // list shorter than two.
        const bool closing = i + 2 >= passes.size();
        EXPECT_EQ(closed, closing) << "pass " << i;
        if (closing)
            continue;
        // Zig-zag passes: their long segments lie along X.
        double alongX = 0.0, total = 0.0;
        for (std::size_t k = 1; k < p.size(); ++k) {
            const double length = p[k].DistanceXY(p[k - 1]);
            total += length;
            if (std::abs(p[k].y - p[k - 1].y) < 1e-6)
                alongX += length;
        }
        // Half is enough, because a zig-zag pass also holds the links from one scan line to the
        // next, which need not lie along X.
        EXPECT_GT(alongX, 0.5 * total) << "pass " << i;
    }
    // The last two loops: the outline at the stock's edge, then the block's allowance.
    const Point& outer = passes[passes.size() - 2].points[0];
    // The larger coordinate is 30 on any side of the square outline, so the loop may start
    // anywhere on it. The tool's centre runs on the stock's edge itself, not a radius inside it.
    EXPECT_NEAR(std::max(std::abs(outer.x), std::abs(outer.y)), 30.0, 0.1);
    for (const Point& p : passes.back().points)
        EXPECT_NEAR(DistanceToSquare(p, 10.0), 3.0, 0.1);
}

TEST(RoughPasses, MoveSequenceOfAFlatPass)
{
    // One level at 0.02 over a plate; a 4 x 4 region and a 6 mm tool with a
    // stepover of 3 give one zig-zag pass and the closing loop.
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -1), Point(10, 10, 2.02)));
    // Replaces the box's outline by one small enough to write every move out by hand.
    run.region = cltest::SquareRegion(0, 0, 4, 4);
    run.op.SetStepdown(Dimension::FromMM(5.0));
    run.op.SetFeedrate(Dimension::FromMM(1000));
    run.op.SetPlungeRate(Dimension::FromMM(250));
    ASSERT_TRUE(run.Generate());
    // The level's height 0.02 and the approach 2.22 as stored, in single precision.
    const std::string z = "0.019999999552965164", above = "2.2200000286102295";
    // The approach height is the level plus its band plus ten tolerances: 0.02 + 2.0 + 0.2 = 2.22.
    // Each pass goes over its start, down to that height, plunges, and then repeats its first
    // point as a cutting move. No rate change is expected here, although both rates are set,
    // unlike for a ramped entry.
    const std::vector<std::string> expected{
        "Comment Roughing Level Depth: 0.020",
        // The zig-zag: one scan line at y 2, right to left.
        "RapidXY 4 2 " + z, "Linear 4 2 " + above, "Plunge 0.02", "Linear 4 2 " + z, "Linear 0 2 " + z, "Retract",
        // The closing loop around the outline.
        "RapidXY 4 4 " + z, "Linear 4 4 " + above, "Plunge 0.02", "Linear 4 4 " + z, "Linear 0 4 " + z,
        "Linear 0 0 " + z, "Linear 4 0 " + z, "Linear 4 4 " + z, "Retract"};
    EXPECT_EQ(cltest::MoveTexts(run.op.GetMoves()), expected);
}

TEST(RoughPasses, ConformalPassesStayInTheirBandAndAboveThePart)
{
    const cltest::KitFixture f = cltest::SphereOnPlate();
    RoughRun run(f.triangles, f.stock, 6.0);
    run.op.SetConformal(true);
    run.op.SetStepdown(Dimension::FromMM(4.0));
    run.op.SetStockToLeave(Dimension::FromMM(0.3));
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_GE(levels.size(), 5u);
    const double tol = run.op.GetTolerance().GetMM();
    // Relies on the levels being equal: the depth from the stock's top to the last level, shared
    // out among them.
    const double band = (f.stock.max.z - roughtest::LevelZ(levels.back())) / levels.size();
    int lifted = 0, atLevel = 0, between = 0;
    for (const Level& level : levels) {
        const double z = roughtest::LevelZ(level);
        for (const Pass& pass : level.passes) {
            for (const Point& p : pass.points) {
                ASSERT_GE(p.z, z - 1e-3) << level.comment;
                ASSERT_LE(p.z, z + band + 1e-3) << level.comment;
                // Never below where the widened cutter touches the part.
                ProjectedPoint probe{Point(p.x, p.y, z)};
                // The probe starts at the level and is raised to where the widened cutter rests on
                // the part, if that is higher. This gives a height found independently of the pass
                // being checked.
                run.model->DropCutter(probe, run.op.GetCutter(), 0);
                // Contact above the band counts as the band's top, since material higher up
                // belongs to the levels before this one.
                const double contact = std::min(double(probe.p.z), z + band);
                EXPECT_GE(p.z, contact - 1e-3) << p.x << " " << p.y << " " << level.comment;
                // Beside a wall rising above the band a point stays at the top.
                lifted += std::abs(p.z - (z + band)) < 1e-3 && contact < z + band - tol;
                atLevel += std::abs(p.z - z) < 1e-3;
                between += p.z > z + 0.1 && p.z < z + band - 0.1;
            }
        }
    }
    // The three kinds of point must all turn up: held at the top, down on the level, and following
    // the part in between. A run that stayed flat would otherwise satisfy the limits above.
    EXPECT_GT(lifted, 0);
    EXPECT_GT(atLevel, 0);
    EXPECT_GT(between, 0);
}

TEST(RoughPasses, LoneDipsDeeperThanTheLimitAreLifted)
{
    // Band top 5, tolerance 0.01: the limit is 2.5 below the neighbours.
    struct Case {
        const char* name;
        std::vector<double> heights;
        std::vector<double> expected;
    };
    // A lone point is lifted only if it is deep and both neighbours are at the top. From 5 down to
    // 1 is 4 and is lifted; down to 2.6 is 2.4 and stays. A neighbour at 4.995 is within 0.01 of
    // the top and passes its own height on; one at 4.9 is not, and the dip stays.
    const Case cases[] = {
        {"deep lone dip", {5, 1, 5}, {5, 5, 5}},
        {"neighbour within the tolerance of the top", {4.995, 1, 5}, {4.995, 4.995, 5}},
        {"shallow lone dip", {5, 2.6, 5}, {5, 2.6, 5}},
        {"two-point dip", {5, 1, 1, 5}, {5, 1, 1, 5}},
        {"neighbour below the top", {4.9, 1, 5}, {4.9, 1, 5}},
        {"two dips", {5, 1, 5, 0.5, 5}, {5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        CPolyline pass;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            pass.Add(double(i), 0.0, c.heights[i]);
        // Changes the heights in place; the number of points and their XY stay as they were.
        bvOpRough::LiftLoneDips(pass, 5.0, 0.01);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(pass.At(int(i)).z, c.expected[i]) << c.name << " point " << i;
    }
}

TEST(RoughEntries, RampsWhereTheHelixDoesNotFit)
{
    // Zig-zag passes start on the pocket's wall, where no helix fits.
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -1), Point(10, 10, 2.02)));
    run.op.SetStepdown(Dimension::FromMM(5.0));
    run.op.SetEnableRamping(true);
    run.op.SetEntryAngle(10.0);
    run.op.SetFeedrate(Dimension::FromMM(1000));
    run.op.SetPlungeRate(Dimension::FromMM(250));
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 1u);
    for (const Pass& pass : levels[0].passes) {
        ASSERT_FALSE(pass.plunge);
        // The ramp cuts into material, so it runs at the plunge rate of 250, and the feed rate of
        // 1000 must be back before the pass begins. A missing second call would leave the whole
        // pass at the slow rate.
        EXPECT_EQ(pass.rates, (std::vector<std::string>{"SetFeedrate 250", "SetFeedrate 1000"}));
        ASSERT_GE(pass.entry.size(), 2u);
        // The ramp has to join up at both ends: it starts at the approach height and finishes on
        // the first point of the pass, in Z and in XY, so no jump is left between entry and cut.
        EXPECT_NEAR(pass.entry.front().z, pass.approach.z, 1e-4);
        EXPECT_NEAR(pass.entry.back().z, pass.points.front().z, 1e-4);
        EXPECT_NEAR(pass.entry.back().DistanceXY(pass.points.front()), 0.0, 1e-4);
        // The ramp follows the pass: every ramp point lies on it in XY.
        for (const Point& q : pass.entry) {
            double nearest = HUGE_VAL;
            for (std::size_t k = 1; k < pass.points.size(); ++k)
                nearest = std::min(nearest, PointSegmentDistanceXY(pass.points[k - 1], pass.points[k], q));
            EXPECT_LT(nearest, 1e-3);
        }
    }
}

TEST(RoughEntries, HelixTurnsWithTheMillingDirection)
{
    for (int millType : {0, 1}) {
        RoughRun run(Plate(-30, -30, 30, 30, 0), BoundingBox(Point(-25, -25, -1), Point(25, 25, 2.02)));
        run.op.SetStepdown(Dimension::FromMM(5.0));
        run.op.SetContourPath(true);
        run.op.SetEnableRamping(true);
        run.op.SetMillType(millType);
        ASSERT_TRUE(run.Generate());
        int helices = 0;
        const std::vector<Level> levels = run.Levels();
        ASSERT_EQ(levels.size(), 1u);
        for (const Pass& pass : levels[0].passes) {
            const Point& start = pass.points.front();
            if (pass.plunge || pass.entry.empty())
                continue;
            // Tells the two entries apart by where they begin: a helix starts 2.7 from the pass's
            // start, far beyond this limit of 0.6.
            if (pass.entry.front().DistanceXY(start) < 0.1 * 6.0)
                continue;  // a ramp along the pass
            ++helices;
            // The helix circles the pass's start at 0.9 tool diameters.
            EXPECT_NEAR(pass.entry.front().DistanceXY(start), 0.9 * 6.0 / 2, 0.01);
            EXPECT_NEAR(pass.entry.back().DistanceXY(start), 0.0, 1e-4);
            const double turn = SignedTurn(pass.entry, start);
            // Mill type 0 turns counter-clockwise seen from above, type 1 clockwise.
            EXPECT_EQ(turn > 0, millType == 0) << "millType " << millType;
        }
        // Passes without a helix are skipped above, so the loop proves nothing unless at least one
        // was found.
        EXPECT_GT(helices, 0) << "millType " << millType;
    }
}

TEST(RoughEntries, ATinyToolRampsOrPlungesWithFiniteMoves)
{
    // The tool's radius of 0.025 is less than the 0.03 that three tolerances add to it, and a
    // helix would be only 0.0225 in radius. Lengths this small can lead to a division by almost
    // nothing, which would show up as infinite or NaN coordinates.
    RoughRun run(Plate(-3, -3, 3, 3, 0), BoundingBox(Point(-2, -2, -1), Point(2, 2, 0.3)), 0.05);
    run.op.SetTolerance(Dimension::FromMM(0.01));
    run.op.SetStepdown(Dimension::FromMM(0.5));
    run.op.SetEnableRamping(true);
    run.op.SetContourPath(true);
    ASSERT_TRUE(run.Generate());
    const std::vector<Level> levels = run.Levels();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_FALSE(levels[0].passes.empty());
    for (const Pass& pass : levels[0].passes) {
        // The entry may be empty for a pass that plunges, so only the coordinates are checked, not
        // which entry was chosen.
        for (const Point& p : pass.entry)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        for (const Point& p : pass.points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(RoughPost, WritesTheCommentThenEveryMove)
{
    RoughRun run(Plate(-20, -20, 20, 20, 0), BoundingBox(Point(-10, -10, -1), Point(10, 10, 2.02)));
    run.op.SetStepdown(Dimension::FromMM(5.0));
    ASSERT_TRUE(run.Generate());
    RecordingOutput out(false);
    auto progress = bv::progress::Create();
    ASSERT_TRUE(run.op.Post(out, progress));
    // Post puts its own comment in front and then repeats the stored moves unchanged, so the
    // comment of the level comes second. Building the expectation from GetMoves leaves the moves
    // themselves to the tests above.
    std::vector<std::string> expected{"Comment Parallel Rough"};
    const std::vector<std::string> moves = cltest::MoveTexts(run.op.GetMoves());
    expected.insert(expected.end(), moves.begin(), moves.end());
    EXPECT_EQ(out.calls, expected);
    EXPECT_EQ(progress->GetText(), L"Roughing Pass");
}
