// Pencil finishing as an operation: its file form, what it finds on models
// with corners and edges, the order it cuts them in, and the shared net.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "bv/Exception.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpPencil.h"
#include "cancel_once_started.h"
#include "failing_allocation.h"
#include "pencil_test_support.h"
#include "safety_kit.h"
#include "valley_cancel_runs.h"
#include "json_text.h"

using namespace pencil_test;

namespace {

// Generates pencil toolpaths on small models made of plates, boxes and grooves and compares the
// chains that result with positions worked out from the geometry. The fixture couples one
// operation with a model, net, box and region, and its members stay open so that a test can change
// them before generating. Generating fills the operation's moves and run figures; tests then split
// the moves into chains, or post them to a recorder to compare two toolpaths call by call. Other
// tests watch the calculation flag and the moves after refusal, cancelling and failed allocation,
// since these do not leave the same state.
struct PencilRun : BoxOnPlate {
    bvOpPencil op;

    PencilRun()
    {
        // Ball takes a diameter while R is the radius that the distance checks use, hence the
        // doubling.
        op.SetTool(Ball(2 * R));
        op.SetTolerance(Dimension::FromMM(0.02));
    }

    // The default progress is evaluated anew at each call, so a progress cancelled in one run
    // cannot leak into the next.
    bool Generate(std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        testing::internal::CaptureStdout();  // the net prints its timings
        bool result = false;
        // GoogleTest allows one stdout capture at a time. Without closing it on the throwing path,
        // the next capture in the same process would abort, and tests here do expect Generate to
        // throw.
        try {
            result = op.Generate(model, net, box, region, Point(0, 0, 0), progress);
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
        return result;
    }
};

} // namespace

TEST(OpPencil, DefaultsAndFileForm)
{
    bvOpPencil fresh;
    EXPECT_EQ(std::string(fresh.GetTypeKey()), "pencil");
    EXPECT_EQ(fresh.GetDisplayName(), L"Pencil Finish");
    EXPECT_EQ(std::string(fresh.GetDefaultsKey()), "pencilFinishDefaults");
    // The defaults are set in inches per minute: 5 is 127 mm and the 2 of the plunge rate is 50.8
    // mm.
    EXPECT_DOUBLE_EQ(fresh.GetFeedrate().GetMM(), 5.0 * 25.4);
    EXPECT_DOUBLE_EQ(fresh.GetPlungeRate().GetMM(), 2.0 * 25.4);
    EXPECT_EQ(fresh.GetTool()->GetToolNumber(), GetDefaultTool()->GetToolNumber());

    bvOpPencil op;
    op.SetTool(Ball(6.0));
    op.SetTolerance(Dimension::FromMM(0.05));
    op.SetFeedrate(Dimension::FromMM(900));
    op.SetPlungeRate(Dimension::FromMM(300));
    op.SetRPM(12000);
    op.SetFullRetractsOnly(true);
    op.SetEnableArcFit(true);
    op.SetCutoutOnly(true);
    op.SetArcFitTolerance(Dimension::FromMM(0.25));
    op.SetEnabled(false);
    op.SetDescription(L"Corners");
    const json_value saved = op.ToJSON();
    std::set<std::string> keys;
    // GetKey gives an empty string past the last member, and that ends the loop.
    for (int i = 0; !saved.GetKey(i).empty(); ++i)
        keys.insert(saved.GetKey(i));
    // The sets must match exactly, so a setting added to the file form fails here until it is
    // listed. The order of the keys is not checked.
    EXPECT_EQ(keys, (std::set<std::string>{"type", "enabled", "tolerance", "plungerate", "feedrate", "rpm", "tool",
                                           "fullRetractsOnly", "enableArcFit", "cutoutOnly", "arcFitTolerance",
                                           "uuid", "description"}));

    // The operation types have to be registered before the loader can turn the saved type key into
    // an object.
    RegisterMachineOps();
    std::shared_ptr<CMachineOp> loaded = CreateMachineOpFromJSON(saved);
    ASSERT_TRUE(loaded);
    // Comparing the text of both JSON forms covers the saved settings together, including the ones
    // changed from their defaults above.
    EXPECT_EQ(Text(loaded->ToJSON()), Text(saved));
    EXPECT_EQ(loaded->GetUUID(), op.GetUUID());
}

TEST(OpPencil, Reader)
{
    struct Case {
        const char* name;
        std::function<void(json_value&)> edit;
        // What FromJSON must return. A missing cutoutOnly or rpm, or a mistyped arcFitTolerance,
        // makes it false; a tolerance out of range still gives true, because the reader keeps or
        // corrects the value and goes on.
        bool result;
        // May be null: the cases expected to fail look at the return value alone, and the loop
        // tests for an empty function before calling it.
        std::function<void(const bvOpPencil&)> check;
    };
    const Case cases[] = {
        {"arcFitTolerance written as an integer", [](json_value& v) { v["arcFitTolerance"].SetInt(0); }, false,
         nullptr},
        {"arcFitTolerance as text", [](json_value& v) { v["arcFitTolerance"].SetString("0.1"); }, false, nullptr},
        {"no cutoutOnly", [](json_value& v) { v.RemoveMember("cutoutOnly"); }, false, nullptr},
        {"no rpm", [](json_value& v) { v.RemoveMember("rpm"); }, false, nullptr},
        {"no uuid, description or tool", [](json_value& v) {
             v.RemoveMember("uuid");
             v.RemoveMember("description");
             v.RemoveMember("tool");
         },
         true, [](const bvOpPencil& op) { EXPECT_EQ(op.GetTool()->GetToolNumber(), GetDefaultTool()->GetToolNumber()); }},
        {"flags and enabled converted from numbers", [](json_value& v) {
             v["enabled"].SetInt(0);
             v["cutoutOnly"].SetInt(1);
         },
         true, [](const bvOpPencil& op) {
             EXPECT_FALSE(op.IsEnabled());
             EXPECT_TRUE(op.GetCutoutOnly());
         }},
        {"a tool that does not read keeps the tool", [](json_value& v) { v["tool"] = json_value::Object(); }, true,
         [](const bvOpPencil& op) { EXPECT_EQ(op.GetTool()->GetToolNumber(), GetDefaultTool()->GetToolNumber()); }},
        {"tolerance 0 is refused", [](json_value& v) { v["tolerance"].SetDouble(0.0); }, true,
         [](const bvOpPencil& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.0254); }},
        {"tolerance below the minimum is raised", [](json_value& v) { v["tolerance"].SetDouble(0.0002); }, true,
         [](const bvOpPencil& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001); }},
        {"negative tolerance is refused", [](json_value& v) { v["tolerance"].SetDouble(-1.0); }, true,
         [](const bvOpPencil& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.0254); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit starts from the file form of an untouched operation, so the edited keys are the
        // sole difference. The reading operation is new for each case too, which is why a refused
        // tolerance shows up as the default 0.0254.
        json_value value = bvOpPencil().ToJSON();
        c.edit(value);
        bvOpPencil op;
        EXPECT_EQ(op.FromJSON(value), c.result);
        if (c.check)
            c.check(op);
    }
}

TEST(OpPencil, CloneKeepsIdentityAndDropsTheToolpath)
{
    PencilRun run;
    run.op.SetDescription(L"Foot of the box");
    ASSERT_TRUE(run.Generate());
    // Without moves in the source, the empty toolpath of the clone further down would prove
    // nothing.
    ASSERT_FALSE(run.op.GetMoves().empty());
    run.op.SetSelected(false);
    const std::shared_ptr<CMachineOp> clone = run.op.Clone();
    auto& copy = dynamic_cast<bvOpPencil&>(*clone);
    EXPECT_EQ(copy.GetUUID(), run.op.GetUUID());
    EXPECT_EQ(copy.GetDescription(), L"Foot of the box");
    EXPECT_TRUE(copy.GetMoves().empty());
    EXPECT_TRUE(copy.NeedsCalculation());
    // Pointers are compared here, so the clone shares the tool object with its source and does not
    // own a copy.
    EXPECT_EQ(copy.GetTool(), run.op.GetTool());
    EXPECT_FALSE(run.op.GetMoves().empty());
}

TEST(OpPencil, RunFrame)
{
    {
        SCOPED_TRACE("no tool: false, the toolpath as it was");
        // Nothing public takes a tool away; a file or a caller could still hand none.
        struct ToolTaken : bvOpPencil {
            void Take() { tool.reset(); }
        };
        BoxOnPlate fixture;
        ToolTaken op;
        op.SetTool(Ball(4.0));
        op.SetTolerance(Dimension::FromMM(0.02));
        // Both calls go through the same fixture, net and operation by reference, so the missing
        // tool is the one thing that differs the second time.
        const auto generate = [&] {
            testing::internal::CaptureStdout();
            const bool result = op.Generate(fixture.model, fixture.net, fixture.box, fixture.region, Point(),
                                            bv::progress::Create());
            testing::internal::GetCapturedStdout();
            return result;
        };
        ASSERT_TRUE(generate());
        const std::size_t before = op.GetMoves().size();
        // A count of zero would make the later comparison pass even if the toolpath had been
        // thrown away.
        ASSERT_GT(before, 0u);
        op.Take();
        EXPECT_FALSE(generate());
        EXPECT_EQ(op.GetMoves().size(), before);
        // Moves can be present while this flag is set: the old toolpath is kept but no longer
        // counts as current. Callers must ask the flag, not whether moves exist.
        EXPECT_TRUE(op.NeedsCalculation());
    }
    {
        SCOPED_TRACE("an invalid tool is refused and the toolpath kept");
        PencilRun run;
        ASSERT_TRUE(run.Generate());
        const std::size_t before = run.op.GetMoves().size();
        // A default-constructed tool is a real object that fails validation, so Generate throws,
        // whereas the null pointer in the block above makes it return false.
        run.op.SetTool(std::make_shared<CTool>());
        EXPECT_THROW(run.Generate(), bv::Exception);
        EXPECT_EQ(run.op.GetMoves().size(), before);
        EXPECT_TRUE(run.op.NeedsCalculation());
    }
    {
        SCOPED_TRACE("a tolerance that is not a number is refused and the toolpath kept");
        PencilRun run;
        ASSERT_TRUE(run.Generate());
        const std::size_t before = run.op.GetMoves().size();
        // The setter lets the NaN through without throwing; the refusal comes when Generate runs.
        run.op.SetTolerance(Dimension::FromMM(std::nan("")));
        EXPECT_THROW(run.Generate(), bv::Exception);
        EXPECT_EQ(run.op.GetMoves().size(), before);
        EXPECT_TRUE(run.op.NeedsCalculation());
    }
    {
        SCOPED_TRACE("a cancelled net build: false, no toolpath, still to calculate");
        PencilRun run;
        ASSERT_TRUE(run.Generate());
        auto progress = bv::progress::Create();
        progress->Cancel();
        // A new net forces a build for the cancel to interrupt, as the one in the fixture was
        // already built by the first run. Unlike the refusals above, a cancel clears the earlier
        // toolpath.
        EXPECT_FALSE(run.op.Generate(run.model, std::make_shared<bv::cl_net>(0.02), run.box, run.region,
                                     Point(0, 0, 0), progress));
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
    }
    {
        SCOPED_TRACE("no valleys: an empty toolpath and true");
        PencilRun run;
        // The plate alone, reaching beyond the machining box.
        run.model = cltest::MakeGrid(cltest::MakeBoxOnFloor(-20, -20, 20, 20, 0, 0), 4.0);
        // The plate ends at 20 and the box at 14, so its edge stays out of reach and gives no
        // outline, and a flat plate has no corners.
        run.box = BoundingBox({-14, -14, 0}, {14, 14, 10});
        run.op.SetArcFitTolerance(Dimension::FromMM(5.0));
        ASSERT_TRUE(run.Generate());
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_FALSE(run.op.NeedsCalculation());
        // Set past the tool check, and saved so.
        EXPECT_DOUBLE_EQ(run.op.GetArcFitTolerance().GetMM(), 0.04);
        double saved = 0.0;
        ASSERT_TRUE(run.op.ToJSON().Get("arcFitTolerance").GetDouble(saved));
        EXPECT_DOUBLE_EQ(saved, 0.04);
    }
}

// The box on the plate: one closed corner round the box's foot, the ball's
// axis R from the walls and its tip on the plate, turning clockwise (the box
// on the right); and an outline where the plate ends inside the box.
TEST(OpPencil, BoxOnPlate)
{
    PencilRun run;
    run.op.SetCutoutOnly(false);
    ASSERT_TRUE(run.Generate());
    EXPECT_EQ(run.op.GetLastRunFigures().corners, 1);
    EXPECT_GE(run.op.GetLastRunFigures().outlines, 1);

    const std::vector<CPolyline> chains = Chains(run.op.GetMoves());
    ASSERT_GE(chains.size(), 2u);
    // The corner batch is cut first.
    const CPolyline& corner = chains.front();
    ASSERT_GT(corner.Size(), 8);
    for (const Point& p : corner) {
        // The second argument is half the side of a square about the origin: 5.0 for the foot of
        // the box, 10.0 further down for the edge of the plate.
        EXPECT_NEAR(DistanceToSquare(p, 5.0), run.R, 0.05) << p.x << " " << p.y;
        EXPECT_NEAR(p.z, 0.0, 0.05);
    }
    // A closed chain repeats its first point exactly at the end, so no tolerance is used.
    EXPECT_TRUE(corner.First() == corner.Last());
    EXPECT_EQ(corner.Orientation(), -1);

    // Every later chain follows the plate's edge, outside it, with no model
    // under the cutter's tip.
    for (std::size_t i = 1; i < chains.size(); ++i)
        for (const Point& p : chains[i]) {
            EXPECT_GT(DistanceToSquare(p, 10.0), 0.0);
            // A ball whose axis is more than R beyond the edge no longer touches the plate, so R
            // bounds the outline from outside; the 0.1 allows for the sampling of the net.
            EXPECT_LE(DistanceToSquare(p, 10.0), run.R + 0.1);
        }

    {
        SCOPED_TRACE("cutoutOnly keeps the outline alone");
        PencilRun cut;
        cut.op.SetCutoutOnly(true);
        ASSERT_TRUE(cut.Generate());
        EXPECT_EQ(cut.op.GetLastRunFigures().corners, 0);
        const std::vector<CPolyline> outline = Chains(cut.op.GetMoves());
        // The loops below would pass without checking a point if no chain were left.
        ASSERT_FALSE(outline.empty());
        for (const CPolyline& chain : outline)
            for (const Point& p : chain)
                EXPECT_GT(DistanceToSquare(p, 10.0), 0.0);
    }
    {
        SCOPED_TRACE("bend points above the box's top are left");
        PencilRun low;
        low.box.max.z = -0.5;  // between the floor of the box and the plate
        ASSERT_TRUE(low.Generate());
        // The corner lies at height 0, above the lowered top of -0.5, and is dropped. The outline
        // is still found at this setting.
        EXPECT_EQ(low.op.GetLastRunFigures().corners, 0);
        EXPECT_GE(low.op.GetLastRunFigures().outlines, 1);
    }
}

TEST(OpPencil, VGrooveGivesOneCornerAlongItsBottom)
{
    const cltest::KitFixture groove = cltest::VGroove();
    auto model = cltest::MakeGrid(groove.triangles, 4.0);
    // The box spans y from 2 to 28, so the groove can be followed for up to 26 mm; the length
    // check at the end asks for more than 20 of it.
    const BoundingBox box({2, 2, 0}, {38, 28, 21});
    const MachineRegion::Polylines region = cltest::SquareRegion(0, 0, 40, 30);
    bvOpPencil op;
    op.SetTool(Ball(4.0));
    op.SetTolerance(Dimension::FromMM(0.02));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(op.Generate(model, std::make_shared<bv::cl_net>(0.02), box, region, Point(), bv::progress::Create()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(op.GetLastRunFigures().corners, 1);
    EXPECT_EQ(op.GetLastRunFigures().outlines, 0);
    const std::vector<CPolyline> chains = Chains(op.GetMoves());
    ASSERT_EQ(chains.size(), 1u);
    // A ball of radius 2 in a 90 degree groove sits with its tip 2 (sqrt 2 - 1) above the bottom.
    for (const Point& p : chains[0]) {
        EXPECT_NEAR(p.x, 20.0, 0.05);
        // The centre is 2 from both walls, which puts it 2 sqrt 2 = 2.828 above the bottom; the
        // tip is 2 lower, at 0.828.
        EXPECT_NEAR(p.z, 2.0 * (std::sqrt(2.0) - 1.0), 0.05);
    }
    EXPECT_GT(chains[0].LengthXY(), 20.0);
}

// Outlines nested in one another are cut from the inside out: a plate with a
// square hole, machined in a box reaching past the plate.
TEST(OpPencil, InnerOutlinesComeFirst)
{
    std::vector<cltest::Tri> plate;
    // Splits a quad along its a-c diagonal. The corners are given counterclockwise seen from
    // above, so both triangles face up.
    const auto quad = [&](Point a, Point b, Point c, Point d) {
        plate.push_back({a, b, c});
        plate.push_back({a, c, d});
    };
    // Two strips 24 wide, above and below, and two 8 by 8 pieces at the sides leave an 8 by 8 hole
    // about the origin, wide enough for the cutter of 2 mm diameter.
    quad({-12, -12, 0}, {12, -12, 0}, {12, -4, 0}, {-12, -4, 0});
    quad({-12, 4, 0}, {12, 4, 0}, {12, 12, 0}, {-12, 12, 0});
    quad({-12, -4, 0}, {-4, -4, 0}, {-4, 4, 0}, {-12, 4, 0});
    quad({4, -4, 0}, {12, -4, 0}, {12, 4, 0}, {4, 4, 0});
    auto model = cltest::MakeGrid(plate, 4.0);
    const BoundingBox box({-16, -16, -3}, {16, 16, 5});
    const MachineRegion::Polylines region = cltest::SquareRegion(-16, -16, 16, 16);
    bvOpPencil op;
    op.SetTool(Ball(2.0));
    op.SetTolerance(Dimension::FromMM(0.02));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(op.Generate(model, std::make_shared<bv::cl_net>(0.02), box, region, Point(), bv::progress::Create()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(op.GetLastRunFigures().corners, 0);
    const std::vector<CPolyline> chains = Chains(op.GetMoves());
    ASSERT_GE(chains.size(), 2u);
    // A single point beyond 4 in x or y puts the chain outside, so an outline round the outer edge
    // at 12 cannot count as being in the hole.
    const auto inHole = [](const CPolyline& chain) {
        for (const Point& p : chain)
            if (std::abs(p.x) > 4 || std::abs(p.y) > 4)
                return false;
        return true;
    };
    EXPECT_TRUE(inHole(chains.front()));
    EXPECT_FALSE(inHole(chains.back()));
    // Once the cut leaves the hole it does not come back.
    bool left = false;
    // The order in, in, out passes; in, out, in fails at the third chain, because the flag stays
    // set once a chain outside has been met.
    for (const CPolyline& chain : chains) {
        if (!inHole(chain))
            left = true;
        else
            EXPECT_FALSE(left);
    }
}

TEST(OpPencil, LinkingSettings)
{
    PencilRun plain;
    ASSERT_TRUE(plain.Generate());
    {
        SCOPED_TRACE("arc fitting on gives the same toolpath");
        PencilRun fitted;
        fitted.op.SetEnableArcFit(true);
        ASSERT_TRUE(fitted.Generate());
        RecordingOutput a(false), b(false);
        ASSERT_TRUE(plain.op.Post(a, bv::progress::Create()));
        ASSERT_TRUE(fitted.op.Post(b, bv::progress::Create()));
        // The recorded calls are compared, so a difference in feeds or in the order of output
        // would show as well as one in positions.
        EXPECT_EQ(a.calls, b.calls);
        EXPECT_EQ(a.calls.front(), "Comment Pencil Finish");
    }
}

// Two low boxes apart on one floor: two corners, which the clearance link
// joins over the floor unless only direct links may join.
TEST(OpPencil, FullRetractsOnlyLeavesTheDirectLinksAlone)
{
    std::vector<cltest::Tri> tris = cltest::MakeBoxOnFloor(-10, -3, -4, 3, 0, 1.5);
    const std::vector<cltest::Tri> other = cltest::MakeBoxOnFloor(4, -3, 10, 3, 0, 1.5);
    tris.insert(tris.end(), other.begin(), other.end());
    auto model = cltest::MakeGrid(tris, 2.0);
    const BoundingBox box({-14, -7, 0}, {14, 7, 6});
    const MachineRegion::Polylines region = cltest::SquareRegion(-14, -7, 14, 7);
    // Both runs use this net, so they search the same cutter locations and differ just in how
    // chains are linked.
    auto net = std::make_shared<bv::cl_net>(0.02);
    const auto run = [&](bool retractsOnly) {
        bvOpPencil op;
        op.SetTool(Ball(2.0));
        op.SetTolerance(Dimension::FromMM(0.02));
        op.SetFullRetractsOnly(retractsOnly);
        testing::internal::CaptureStdout();
        // ASSERT_TRUE cannot stand in a lambda that returns a value, since it leaves with a bare
        // return.
        EXPECT_TRUE(op.Generate(model, net, box, region, Point(), bv::progress::Create()));
        testing::internal::GetCapturedStdout();
        // Two corners are found with either setting, so the different chain counts below come from
        // linking and not from the search.
        EXPECT_EQ(op.GetLastRunFigures().corners, 2);
        return Chains(op.GetMoves());
    };
    const auto highest = [](const std::vector<CPolyline>& chains) {
        // Starts far below the model, so the first point replaces it; with no points the result
        // stays at -1e9.
        double z = -1e9;
        for (const CPolyline& chain : chains)
            for (const Point& p : chain)
                z = std::max(z, p.z);
        return z;
    };
    const std::vector<CPolyline> linked = run(false);
    ASSERT_EQ(linked.size(), 1u);
    // The corners themselves lie at about 0, as the second run shows, so this height belongs to
    // the link between them.
    EXPECT_NEAR(highest(linked), 2.54, 0.06);
    const std::vector<CPolyline> apart = run(true);
    EXPECT_EQ(apart.size(), 2u);
    EXPECT_NEAR(highest(apart), 0.0, 0.05);
}

// Bend marks left in a reused net must not hide the valleys from the next
// search: the same run twice on one net gives the same toolpath.
TEST(OpPencil, ReusedNetFindsTheSameValleys)
{
    PencilRun run;
    ASSERT_TRUE(run.Generate());
    const std::size_t builds = run.net->GetBuildCount();
    RecordingOutput first(false);
    ASSERT_TRUE(run.op.Post(first, bv::progress::Create()));

    // A separate operation carries over no state of its own from the first run; what the two have
    // in common is the model, the net and the settings copied here.
    bvOpPencil second;
    second.SetTool(run.op.GetTool());
    second.SetTolerance(run.op.GetTolerance());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(second.Generate(run.model, run.net, run.box, run.region, Point(0, 0, 0), bv::progress::Create()));
    testing::internal::GetCapturedStdout();
    // An unchanged count shows that the net was really reused. A rebuild would remove the old
    // marks and the comparison below would pass without testing them.
    EXPECT_EQ(run.net->GetBuildCount(), builds);
    RecordingOutput again(false);
    ASSERT_TRUE(second.Post(again, bv::progress::Create()));
    EXPECT_EQ(again.calls, first.calls);
    EXPECT_GT(first.calls.size(), 4u);
}

// Memory running out anywhere in the run passes as an exception and leaves
// no half-made toolpath behind.
TEST(OpPencil, AnExceptionLeavesNoToolpath)
{
    long total = 0;
    {
        PencilRun run;
        // Counting starts after the fixture is made, and the loop below likewise arms the failure
        // after making its own, so a position in this count falls at about the same place in the
        // run.
        ResetAllocationCount();
        ASSERT_TRUE(run.Generate());
        total = AllocationCount();
    }
    // Above 20, the integer division total / 20 gives at least 1.
    ASSERT_GT(total, 20);
    // Early, middle and late in the run: a total of 1000 would fail at 50, 500 and 900.
    for (long at : {total / 20, total / 2, total * 9 / 10}) {
        SCOPED_TRACE(at);
        PencilRun run;
        bool threw = false;
        try {
            // Its lifetime ends with the try block, also when Generate throws, so it is gone
            // before the handler and the checks that follow.
            FailingAllocation fail(at);
            run.Generate();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        EXPECT_TRUE(threw);
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_TRUE(run.op.GetMoves().empty());
    }
}

// Cancel pressed while the run follows its valleys (the second half of its
// bar: the bend search, the trace, the contours): the run ends cancelled with
// no toolpath and still to calculate, the net it built stays built, and the
// next run on that net, whatever marks the cut-short search left on it, gives
// the whole toolpath again.
TEST(OpPencil, ACancelWhileFollowingTheValleysKeepsNothingAndSpoilsNoNet)
{
    // The helper receives the fixture as a type, so a change to the members of PencilRun or to the
    // parameters of its Generate can break that template.
    cltest::ExpectCancelsWhileFollowingValleysSpoilNoNet<PencilRun>();
}
