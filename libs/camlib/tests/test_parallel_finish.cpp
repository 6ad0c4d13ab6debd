/*
 * Exercises the parallel finishing operation from end to end: generating passes over a flat plate,
 * posting them, cloning, reading and writing settings as JSON, and refusing jobs that cannot run.
 * The generating tests build a fresh fixture and operation, call Generate, then turn the resulting
 * move list into chains and the chains into straight passes, whose positions and directions are
 * compared with values worked out by hand. The refusal tests expect an exception and, where
 * Generate was called, an operation that still needs calculation and holds no moves. Tests that
 * depend on memory replace the computer's size for the length of a scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../../bv/tests/comma_locale.h"
#include "../../bv/tests/log_capture.h"
#include "bv/MemoryNeed.h"
#include "bv/json.h"
#include "camlib/MachineOpRegistry.h"
#include "parallel_finish_fixture.h"

using cltest::FinishFixture;
using cltest::MakeFinish;
using cltest::MoveTexts;

namespace {

// The plate is flat and the region is a 10 by 10 square starting at 0, so pass positions can be
// worked out exactly. The box reaches 5 beyond the region on every side in X and Y, and its top at
// 5 is above the default plate.
FinishFixture PlateFixture(double plateZ = 2.0)
{
    return FinishFixture(cltest::MakePlate(plateZ), cltest::SquareRegion(0, 0, 10, 10),
                         BoundingBox(Point(-5, -5, -10), Point(15, 15, 5)));
}

// The feed points of every chain, one vector per chain.
std::vector<std::vector<Point>> Chains(const MoveList& moves)
{
    // An XY rapid opens a new chain and the feed moves after it add to that chain. The move list
    // must therefore have a rapid before its first feed move, since back() needs a chain to exist.
    std::vector<std::vector<Point>> chains;
    for (const auto& m : moves) {
        if (std::dynamic_pointer_cast<CXYRapidMove>(m))
            chains.emplace_back();
        if (auto l = std::dynamic_pointer_cast<CMultiLinearMove>(m))
            for (const Pointf& p : l->points)
                chains.back().push_back(Point(p));
    }
    return chains;
}

// Runs of the chain's points along one axis (1 for X, 0 for Y is the fixed
// coordinate): the fixed value and the direction of travel of each run.
std::vector<std::pair<double, int>> Passes(const std::vector<Point>& chain, bool alongX)
{
    std::vector<std::pair<double, int>> passes;
    // Starting at 1 means a chain of no points or one point gives no passes.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Point& a = chain[i - 1];
        const Point& b = chain[i];
        const double fa = alongX ? a.y : a.x, fb = alongX ? b.y : b.x;
        const double ta = alongX ? a.x : a.y, tb = alongX ? b.x : b.y;
        // Only a segment longer than 5 counts as a pass, which drops the short links between
        // neighbouring passes. On a region 10 wide a pass cannot be counted twice, because two
        // pieces of it cannot both be longer than 5. A pass broken into pieces of 5 or less would
        // be missed, so these tests also rely on a flat pass being one long segment.
        if (fa == fb && std::fabs(tb - ta) > 5)
            passes.emplace_back(fa, tb > ta ? 1 : -1);
    }
    return passes;
}

} // namespace

TEST(ParallelFinish, FlatPlateAlongX)
{
    FinishFixture f = PlateFixture();
    auto op = MakeFinish(2.0, 0.75, 0.01);
    ASSERT_TRUE(f.Generate(*op));
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_FALSE(op->HasPointHeap());
    const auto chains = Chains(op->GetMoves());
    // One chain means the cutter feeds from each pass to the next with no rapid between them.
    ASSERT_EQ(chains.size(), 1u);
    for (const Point& p : chains[0])
        EXPECT_EQ(p.z, 2.0) << p;
    // y = ymin - 1 + k S inside the region: k = 2 .. 14, the even k towards +X.
    const auto passes = Passes(chains[0], true);
    // With S = 0.75 and ymin = 0, k = 1 gives y = -0.25 and k = 15 gives 10.25, both outside. From
    // k = 2 at 0.5 to k = 14 at 9.5 there are 13 passes.
    ASSERT_EQ(passes.size(), 13u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const int k = static_cast<int>(i) + 2;
        // These positions are multiples of 0.25, which a float holds exactly, so passing through
        // the float path points costs no accuracy.
        EXPECT_DOUBLE_EQ(passes[i].first, -1 + 0.75 * k);
        EXPECT_EQ(passes[i].second, k % 2 == 0 ? 1 : -1) << k;
    }
}

TEST(ParallelFinish, Directions)
{
    struct Case {
        int direction;
        std::vector<bool> alongX;  // chains in order
        // Direction 5 is the odd case: it generates both ways, as 2 does, yet is written to JSON
        // as 0.
        int saved;
    } cases[] = {{0, {true}, 0}, {1, {false}, 1}, {2, {true, false}, 2}, {5, {true, false}, 0}};
    for (const Case& c : cases) {
        FinishFixture f = PlateFixture();
        auto op = MakeFinish(2.0, 0.75, 0.01, c.direction);
        ASSERT_TRUE(f.Generate(*op));
        const auto chains = Chains(op->GetMoves());
        ASSERT_EQ(chains.size(), c.alongX.size()) << c.direction;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            const auto passes = Passes(chains[i], c.alongX[i]);
            EXPECT_EQ(passes.size(), 13u) << c.direction;
            // The links between passes are only 0.75 long, so no segment across the passes reaches
            // the length Passes asks for.
            EXPECT_TRUE(Passes(chains[i], !c.alongX[i]).empty()) << c.direction;
            if (!c.alongX[i]) {
                // Along Y at x = xmin - 1 + k S, the even k towards -Y.
                EXPECT_DOUBLE_EQ(passes.front().first, 0.5);
                EXPECT_EQ(passes.front().second, -1);
            }
        }
        int saved = -1;
        EXPECT_TRUE(op->ToJSON().Get("direction").GetLong(saved));
        EXPECT_EQ(saved, c.saved) << c.direction;
    }
}

TEST(ParallelFinish, DontMachineTopLeavesOutPointsAtTheTop)
{
    // The plate's cutter-location height is 0; the top 1e-6 above it puts the
    // plate exactly at the excluded height, a little more keeps it.
    for (const double above : {1e-6, 1.1e-6}) {
        FinishFixture f(cltest::MakePlate(0), cltest::SquareRegion(0, 0, 10, 10),
                        BoundingBox(Point(-5, -5, -10), Point(15, 15, above)));
        auto op = MakeFinish(2.0, 0.75, 0.01);
        op->SetDontMachineTop(true);
        ASSERT_TRUE(f.Generate(*op));
        // Generate succeeds even when everything is left out; the result is then an empty move
        // list, not an error.
        EXPECT_EQ(op->GetMoves().empty(), above == 1e-6) << above;
    }
}

TEST(ParallelFinish, PostClonesAndRegistration)
{
    FinishFixture f = PlateFixture();
    auto op = MakeFinish(2.0, 2.5, 0.01);
    ASSERT_TRUE(f.Generate(*op));
    RecordingOutput out(false);
    auto progress = bv::progress::Create();
    ASSERT_TRUE(op->Post(out, progress));
    // Stops the test here if little was written, since the next lines index into the calls.
    ASSERT_GT(out.calls.size(), 3u);
    EXPECT_EQ(out.calls[0], "Comment Parallel Finish");
    EXPECT_EQ(out.calls[1], "RapidXY 10 1.5 2");  // y = -1 + 2.5, an odd pass: towards -X
    EXPECT_EQ(out.calls.back(), "Retract");
    EXPECT_EQ(progress->GetFraction(), 1.0);

    // Posting an unselected operation counts as success but writes nothing.
    op->SetSelected(false);
    RecordingOutput none(false);
    EXPECT_TRUE(op->Post(none, bv::progress::Create()));
    EXPECT_TRUE(none.calls.empty());

    auto clone = std::dynamic_pointer_cast<bvOpParallelFinish>(op->Clone());
    ASSERT_TRUE(clone);
    // A clone keeps the UUID and shares the same tool object, but starts without the toolpath; the
    // original keeps its moves.
    EXPECT_TRUE(clone->GetMoves().empty());
    EXPECT_FALSE(op->GetMoves().empty());
    EXPECT_EQ(clone->GetUUID(), op->GetUUID());
    EXPECT_EQ(clone->GetTool().get(), op->GetTool().get());

    RegisterMachineOps();
    auto made = CreateMachineOp("parallelfinish");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetDisplayName(), L"Parallel Finish");
    EXPECT_STREQ(made->GetDefaultsKey(), "parallelFinishDefaults");
    EXPECT_TRUE(made->IsThreeD());
}

TEST(ParallelFinish, ReadingValues)
{
    // Angles are clamped to 0 to 90, and an unknown direction becomes 0. A step-over below 0.001
    // is refused and the default 2.54 stays, while a tolerance that is too small is raised to
    // 0.001. Numbers written as strings are accepted.
    struct Case {
        const char* json;
        double maxAngle;
        int direction;
        double stepoverMM;
        double toleranceMM;
    } cases[] = {
        {R"({"maxAngle": 120, "direction": 7})", 90, 0, 2.54, 0.0254},
        {R"({"maxAngle": -5, "direction": 1})", 0, 1, 2.54, 0.0254},
        {R"({"direction": 2})", 0, 2, 2.54, 0.0254},  // a fresh operation's -1 is not kept
        {R"({"maxAngle": "45", "stepover": 0, "tolerance": 0})", 45, 0, 2.54, 0.001},
        {R"({"stepover": -3})", 0, 0, 2.54, 0.0254},
        {R"({"stepover": 0.0005, "tolerance": 0.0005})", 0, 0, 2.54, 0.001},
        {R"({"stepover": "0.5", "tolerance": 0.02})", 0, 0, 0.5, 0.02},
    };
    for (const Case& c : cases) {
        bvOpParallelFinish op;
        json_value value;
        ASSERT_TRUE(value.Parse(c.json)) << c.json;
        LogCapture log;
        EXPECT_TRUE(op.FromJSON(value)) << c.json;
        EXPECT_EQ(op.GetMaxAngle(), c.maxAngle) << c.json;
        EXPECT_EQ(op.GetDirection(), c.direction) << c.json;
        EXPECT_NEAR(op.GetStepover().GetMM(), c.stepoverMM, 1e-12) << c.json;
        EXPECT_NEAR(op.GetTolerance().GetMM(), c.toleranceMM, 1e-12) << c.json;
        // A row counts as refused when it names a step-over and still expects the default. A row
        // giving 2.54 itself would be taken for a refusal and wrongly need a log entry.
        const bool refused = c.stepoverMM == 2.54 && std::string(c.json).find("stepover") != std::string::npos;
        if (refused)
            EXPECT_NE(log.Text().find("stepover"), std::string::npos) << c.json;
    }

    {
        // Numbers that are not finite never reach the operation.
        bvOpParallelFinish op;
        json_value value = json_value::Object();
        value["stepover"].SetDouble(INFINITY);
        value["tolerance"].SetDouble(NAN);
        value["feedrate"].SetDouble(-INFINITY);
        op.FromJSON(value);
        EXPECT_NEAR(op.GetStepover().GetMM(), 2.54, 1e-12);
        // A tolerance that is not a number leaves the default, unlike 0, which is raised to 0.001.
        EXPECT_NEAR(op.GetTolerance().GetMM(), 0.0254, 1e-12);
        EXPECT_NEAR(op.GetFeedrate().GetMM(), 25.4, 1e-12);
    }

    bvOpParallelFinish op;
    json_value flags;
    // Flags may come as 0 and 1 as well as true and false.
    ASSERT_TRUE(flags.Parse(R"({"enabled": 0, "dontMachineTop": 1, "limitSurfaceAngle": true})"));
    op.FromJSON(flags);
    EXPECT_FALSE(op.IsEnabled());
    EXPECT_TRUE(op.GetDontMachineTop());
    EXPECT_TRUE(op.GetLimitSurfaceAngle());

    // A round trip keeps every value.
    op.SetStepover(Dimension::FromMM(1.5));
    op.SetMaxAngle(30);
    op.SetDirection(1);
    bvOpParallelFinish back;
    back.FromJSON(op.ToJSON());
    EXPECT_DOUBLE_EQ(back.GetStepover().GetMM(), 1.5);
    EXPECT_EQ(back.GetMaxAngle(), 30);
    EXPECT_EQ(back.GetDirection(), 1);
    EXPECT_EQ(back.GetUUID(), op.GetUUID());
    // The tool is compared by content, as the operation read back has its own object.
    EXPECT_TRUE(back.GetTool()->IsSame(*op.GetTool()));
}

TEST(ParallelFinish, RefusesWhatCannotBeGenerated)
{
    struct Case {
        const char* what;
        std::function<void(bvOpParallelFinish&)> spoil;
        const char* message;
    } cases[] = {
        {"zero tool", [](bvOpParallelFinish& op) { op.SetTool(std::make_shared<CTool>()); }, "Invalid tool"},
        {"zero stepover", [](bvOpParallelFinish& op) { op.SetStepover(Dimension::FromMM(0)); },
         "Parallel Finish: the stepover must be at least 0.001 mm"},
        {"stepover not a number", [](bvOpParallelFinish& op) { op.SetStepover(Dimension::FromMM(NAN)); },
         "Parallel Finish: the stepover must be at least 0.001 mm"},
    };
    for (const Case& c : cases) {
        FinishFixture f = PlateFixture();
        auto op = MakeFinish(2.0, 0.75, 0.01);
        c.spoil(*op);
        try {
            // Refusal must come as an exception; a plain return of true or false fails the case.
            f.Generate(*op);
            ADD_FAILURE() << c.what;
        } catch (const bv::Exception& e) {
            EXPECT_EQ(e.GetMessage(), c.message) << c.what;
        }
        EXPECT_TRUE(op->NeedsCalculation()) << c.what;
        EXPECT_TRUE(op->GetMoves().empty()) << c.what;
    }
}

// A run is refused only for the memory it needs, before any pass is made,
// naming it and the computer's; the same job goes ahead on a computer that
// holds it.
TEST(ParallelFinish, RefusesOnlyWhatThisComputerCannotHold)
{
    const auto job = [] {
        auto op = MakeFinish(6.0, 0.5, 0.01, bvOpParallelFinish::kBoth);
        op->SetDontMachineTop(true);
        return op;
    };
    FinishFixture f(cltest::MakePlate(2.0), cltest::SquareRegion(0, 0, 26, 26),
                    BoundingBox(Point(-5, -5, -10), Point(31, 31, 5)));
    {
        // 1 << 20 bytes is 1 MB, the figure the message must end with. The inner block ends this
        // setting before the 16 GB one begins.
        bv::ScopedComputerMemory computer(std::uint64_t(1) << 20);
        auto op = job();
        auto progress = bv::progress::Create();
        try {
            f.Generate(*op, progress);
            ADD_FAILURE() << "not refused";
        } catch (const bv::Exception& e) {
            const std::string& m = e.GetMessage();
            const std::string head = "Parallel Finish needs about ", tail = " MB; this computer has 1 MB.";
            // The needed amount itself is not fixed here, only that some text stands between head
            // and tail.
            EXPECT_TRUE(m.rfind(head, 0) == 0 && m.size() > head.size() + tail.size() &&
                        m.compare(m.size() - tail.size(), tail.size(), tail) == 0)
                << m;
        }
        // No child progress means the refusal came before any pass was started.
        EXPECT_EQ(progress->GetChildCount(), 0);
        EXPECT_TRUE(op->NeedsCalculation());
        EXPECT_TRUE(op->GetMoves().empty());
    }
    bv::ScopedComputerMemory computer(std::uint64_t(16) << 30);
    auto op = job();
    EXPECT_TRUE(f.Generate(*op));
    EXPECT_FALSE(op->GetMoves().empty());
}

// The largest work of its kind: a full router sheet, 1220 by 2440, finished
// both ways with a 1/16" ball at a step-over of 0.15 and a tolerance of 0.01,
// is accepted on a computer of 16 GB (the check alone: the run takes hours),
// and a step-over that asks a hundred times the passes is refused there for
// its memory.
TEST(ParallelFinish, AFullSheetIsAcceptedByTheCheckAndMoreIsRefusedForMemory)
{
    bv::ScopedComputerMemory computer(std::uint64_t(16) << 30);
    const MachineRegion::Polylines sheet = cltest::SquareRegion(0, 0, 1220, 2440);
    auto op = MakeFinish(1.5875, 0.15, 0.01, bvOpParallelFinish::kBoth);
    EXPECT_NO_THROW(op->CheckWork(sheet, Point(0, 0, 0)));

    // 0.15 / 0.0015 = 100 times the passes. The value stays above the 0.001 minimum, so the
    // refusal is for memory and not for the step-over.
    op->SetStepover(Dimension::FromMM(0.0015));
    try {
        op->CheckWork(sheet, Point(0, 0, 0));
        ADD_FAILURE() << "not refused";
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.GetMessage().rfind("Parallel Finish needs about ", 0), 0u) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find(" GB; this computer has 16 GB."), std::string::npos) << e.GetMessage();
    }
}

// An empty subclass gives these tests a suite name of their own while keeping the shared fixture's
// setup.
class ParallelFinishCommaLocale : public CommaLocale {};

TEST_F(ParallelFinishCommaLocale, ParallelFinishReadsAndWritesPlainNumbers)
{
    bvOpParallelFinish op;
    json_value value;
    // A parser following a comma locale would stop at the point: "0.5" would read as 0 and be
    // refused, leaving 2.54, and "12.5" would read as 12.
    ASSERT_TRUE(value.Parse(R"({"stepover": "0.5", "tolerance": 0.02, "maxAngle": "12.5"})"));
    op.FromJSON(value);
    EXPECT_DOUBLE_EQ(op.GetStepover().GetMM(), 0.5);
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.02);
    EXPECT_DOUBLE_EQ(op.GetMaxAngle(), 12.5);
    double stepover = 0;
    ASSERT_TRUE(op.ToJSON().Get("stepover").GetDouble(stepover));
    EXPECT_DOUBLE_EQ(stepover, 0.5);
}
