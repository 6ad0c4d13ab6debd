// Waterline finishing as an operation: its file form, its run frame (no tool,
// bad values, cancel, an empty box) and the whole chain on the safety kit.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "bv/Exception.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Tool.h"
#include "camlib/bvOpWaterline.h"
#include "camlib/cl_geometry.h"
#include "cancel_once_started.h"
#include "failing_allocation.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"
#include "recording_output.h"
#include "safety_kit.h"
#include "test_ops.h"
#include "json_text.h"

namespace {

// Tests waterline finishing from its saved settings up to a checked program. LongBall makes a ball
// cutter by setting the corner radius to half the diameter, and BlockRun bundles a model, box,
// region and ready operation, so a test changes one thing and calls Generate. After success,
// refusal, cancelling or running out of memory, the tests look at the moves, NeedsCalculation and
// HasRunState: a run that ends early must leave no toolpath and no working data. The last test
// takes the operation through a whole setup with several fixtures and cutters.
std::shared_ptr<CTool> LongBall(double diameter)
{
    auto tool = MakeTestTool(4, diameter);
    tool->SetFluteLength(30.0);
    tool->SetOverallLength(60.0);
    tool->SetCornerRadius(diameter / 2);
    return tool;
}

// A box 10 mm wide and 8 mm tall on a plate: four walls to cut.
struct BlockRun {
    std::shared_ptr<bv::cl_geometry> model = cltest::MakeGrid(cltest::MakeBoxOnFloor(-5, -5, 5, 5, 0, 8), 4.0);
    // The walls stand 5 from the centre and the ball's radius is 2, so the cutter's centre runs 7
    // out and has 5 mm to spare before the edge of the box and region.
    BoundingBox box{{-12, -12, 0}, {12, 12, 8}};
    MachineRegion::Polylines region = cltest::SquareRegion(-12, -12, 12, 12);
    bvOpWaterline op;

    BlockRun()
    {
        op.SetTool(LongBall(4.0));
        op.SetTolerance(Dimension::FromMM(0.02));
        op.SetStepdown(Dimension::FromMM(2.0));
    }

    // Tests that cancel pass in their own progress so that they can reach it from outside the run.
    bool Generate(std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        testing::internal::CaptureStdout(); // the phases print their timings
        bool result = false;
        try {
            result = op.Generate(model, nullptr, box, region, Point(0, 0, 0), progress);
        } catch (...) {
            // The capture has to end on this path too. GoogleTest allows one capture of standard
            // output at a time, so one left open by an exception would stop the whole program at
            // the next run. The exception is passed on because callers test for it.
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
        return result;
    }
};

} // namespace

TEST(OpWaterline, FileFormRoundTrips)
{
    bvOpWaterline op;
    op.SetTool(LongBall(6.0));
    op.SetTolerance(Dimension::FromMM(0.05));
    op.SetStepdown(Dimension::FromMM(0.7));
    op.SetFeedrate(Dimension::FromMM(900));
    op.SetPlungeRate(Dimension::FromMM(300));
    op.SetRPM(12000);
    op.SetMinAngle(30);
    op.SetDepthFirst(false);
    op.SetFullRetractsOnly(true);
    op.SetAdaptiveStep(7); // clamped to 3
    op.SetEnableArcFit(true);
    op.SetArcFitTolerance(Dimension::FromMM(0.2));
    op.SetHelixAngle(2.5);
    op.SetEnabled(false);
    const json_value saved = op.ToJSON();
    // Despite its name the list fixes no order: both sides are compared as sets, so only missing
    // or extra keys count.
    const char* order[] = {"type",         "tolerance",       "stepdown",   "feedrate",   "plungerate", "rpm",
                           "enabled",      "tool",            "minAngle",   "fullRetractsOnly", "adaptiveStep",
                           "enableArcFit", "arcFitTolerance", "uuid",       "depthFirst", "helixAngle",
                           "description"};
    std::set<std::string> keys;
    for (int i = 0; !saved.GetKey(i).empty(); ++i)
        keys.insert(saved.GetKey(i));
    EXPECT_EQ(keys, std::set<std::string>(std::begin(order), std::end(order)));

    RegisterMachineOps();
    std::shared_ptr<CMachineOp> loaded = CreateMachineOpFromJSON(saved);
    ASSERT_TRUE(loaded);
    // Equal text covers each saved setting at once, including the uuid and the disabled state.
    EXPECT_EQ(Text(loaded->ToJSON()), Text(saved));
    auto* waterline = dynamic_cast<bvOpWaterline*>(loaded.get());
    ASSERT_TRUE(waterline);
    EXPECT_EQ(waterline->GetAdaptiveStep(), 3);
    EXPECT_EQ(loaded->GetDescription(), L"Waterline Finishing"); // an empty one is saved as the display name
    EXPECT_EQ(std::string(loaded->GetDefaultsKey()), "waterlineFinishDefaults");

    // A clone shares the uuid, has no toolpath and needs calculation.
    std::shared_ptr<CMachineOp> clone = loaded->Clone();
    EXPECT_EQ(clone->GetUUID(), loaded->GetUUID());
    EXPECT_TRUE(clone->NeedsCalculation());
}

TEST(OpWaterline, ReaderChecksEveryValue)
{
    // As each row works on new operations, a value that was kept is simply the default. A null
    // check leaves only the result of FromJSON to be tested.
    struct Case {
        const char* name;
        std::function<void(json_value&)> edit;
        bool result;
        std::function<void(const bvOpWaterline&)> check;
    };
    // Numbers out of range are clamped and still accepted, and a step-down of zero or less is
    // passed over, leaving 2.54. A wrong type is judged key by key: the step-down may be given as
    // text, but the arc-fit tolerance may not, and enabled must not be a number.
    const Case cases[] = {
        {"minAngle above 90", [](json_value& v) { v["minAngle"].SetDouble(120); }, true,
         [](const bvOpWaterline& op) { EXPECT_EQ(op.GetMinAngle(), 90.0); }},
        {"minAngle below 0", [](json_value& v) { v["minAngle"].SetDouble(-5); }, true,
         [](const bvOpWaterline& op) { EXPECT_EQ(op.GetMinAngle(), 0.0); }},
        {"no depthFirst or helixAngle", [](json_value& v) { v.RemoveMember("depthFirst"); v.RemoveMember("helixAngle"); }, true,
         [](const bvOpWaterline& op) {
             // A file without these two keys still loads, with depth first on and no helix.
             EXPECT_TRUE(op.GetDepthFirst());
             EXPECT_EQ(op.GetHelixAngle(), 0.0);
         }},
        {"no enableArcFit", [](json_value& v) { v.RemoveMember("enableArcFit"); }, false, nullptr},
        {"enabled as an integer", [](json_value& v) { v["enabled"].SetInt(1); }, false, nullptr},
        {"no description", [](json_value& v) { v.RemoveMember("description"); }, true, nullptr},
        {"zero step-down keeps the value", [](json_value& v) { v["stepdown"].SetDouble(0.0); }, true,
         [](const bvOpWaterline& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.54); }},
        {"negative step-down keeps the value", [](json_value& v) { v["stepdown"].SetDouble(-1.0); }, true,
         [](const bvOpWaterline& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.54); }},
        {"step-down as text", [](json_value& v) { v["stepdown"].SetString("1.5"); }, true,
         [](const bvOpWaterline& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 1.5); }},
        {"tolerance 0 is raised", [](json_value& v) { v["tolerance"].SetDouble(0.0); }, true,
         [](const bvOpWaterline& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001); }},
        {"arcFitTolerance as text", [](json_value& v) { v["arcFitTolerance"].SetString("0.1"); }, false, nullptr},
        {"adaptiveStep clamped", [](json_value& v) { v["adaptiveStep"].SetInt(-4); }, true,
         [](const bvOpWaterline& op) { EXPECT_EQ(op.GetAdaptiveStep(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json_value value = bvOpWaterline().ToJSON();
        c.edit(value);
        bvOpWaterline op;
        EXPECT_EQ(op.FromJSON(value), c.result);
        if (c.check)
            c.check(op);
    }
}

TEST(OpWaterline, SetToleranceKeepsTheMinimum)
{
    bvOpWaterline op;
    // The minimum is 0.001 mm for both units: 0.0001 mm is raised to it, but 0.0001 inch is
    // 0.00254 mm and stays.
    op.SetTolerance(Dimension::FromMM(0.0001));
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001);
    op.SetTolerance(Dimension(Dimension::kInch, 0.0001));
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.00254);
}

TEST(OpWaterline, RunFrame)
{
    {
        SCOPED_TRACE("a box lower than one step-down");
        BlockRun run;
        // The step-down is 2 and the box is now only 1 high, so there is no level to cut. That is
        // a success with an empty toolpath, and it counts as calculated.
        run.box.max.z = 1.0;
        run.op.SetAdaptiveStep(2);
        ASSERT_TRUE(run.Generate());
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_FALSE(run.op.NeedsCalculation());
        // After the run the file shows an adaptive step of 0 although 2 was set, and an arc-fit
        // tolerance of 0.04, twice the tolerance of 0.02.
        const json_value saved = run.op.ToJSON();
        EXPECT_EQ(Text(saved.Get("adaptiveStep")), "0");
        double arc = 0.0;
        ASSERT_TRUE(saved.Get("arcFitTolerance").GetDouble(arc));
        EXPECT_DOUBLE_EQ(arc, 0.04);
    }
    {
        SCOPED_TRACE("a block: walls cut, run state released");
        BlockRun run;
        ASSERT_TRUE(run.Generate());
        EXPECT_FALSE(run.op.GetMoves().empty());
        EXPECT_FALSE(run.op.NeedsCalculation());
        // The working data of a run is dropped on success as well; only the moves stay.
        EXPECT_FALSE(run.op.HasRunState());

        RecordingOutput out(false);
        ASSERT_TRUE(run.op.Post(out, bv::progress::Create()));
        ASSERT_GT(out.calls.size(), 3u);
        // The program opens with the operation's comment and ends with a retract, so the cutter is
        // lifted before anything that follows.
        EXPECT_EQ(out.calls[0], "Comment Waterline Finish");
        EXPECT_EQ(out.calls.back(), "Retract");
        // Deselecting keeps the toolpath but silences the output, and Post still reports success.
        run.op.SetSelected(false);
        RecordingOutput none(false);
        EXPECT_TRUE(run.op.Post(none, bv::progress::Create()));
        EXPECT_TRUE(none.calls.empty());

        std::shared_ptr<CMachineOp> clone = run.op.Clone();
        EXPECT_EQ(clone->GetUUID(), run.op.GetUUID());
        EXPECT_TRUE(clone->NeedsCalculation());
        EXPECT_TRUE(dynamic_cast<bvOpWaterline&>(*clone).GetMoves().empty());
        // Cloning must leave the moves with the original, not hand them over.
        EXPECT_FALSE(run.op.GetMoves().empty());
    }
    // The setters let these values through, so Generate has to refuse them. It does so with an
    // exception, before any moves are kept. A CTool made without settings serves as the invalid
    // tool.
    const std::pair<const char*, std::function<void(bvOpWaterline&)>> refused[] = {
        {"zero step-down", [](bvOpWaterline& op) { op.SetStepdown(Dimension::FromMM(0.0)); }},
        {"step-down not finite", [](bvOpWaterline& op) { op.SetStepdown(Dimension::FromMM(NAN)); }},
        {"invalid tool", [](bvOpWaterline& op) { op.SetTool(std::make_shared<CTool>()); }},
    };
    for (const auto& [name, spoil] : refused) {
        SCOPED_TRACE(name);
        BlockRun run;
        spoil(run.op);
        EXPECT_THROW(run.Generate(), bv::Exception);
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_FALSE(run.op.HasRunState());
    }
}

TEST(OpWaterline, CancelLeavesItToCalculate)
{
    // The three values put the cancel at different stages, so that it is not only the start of a
    // run that gets interrupted.
    for (const double past : {0.0, 0.4, 0.8}) {
        SCOPED_TRACE(past);
        BlockRun run;
        auto progress = bv::progress::Create();
        // Cancelling ends in a false result, whereas a bad setting throws.
        EXPECT_FALSE(RunCancelledOnceStarted(progress, [&] { return run.Generate(progress); }, past));
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_FALSE(run.op.HasRunState());
    }
    // A cancel made before the run is not forgotten when the run resets its progress.
    BlockRun run;
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_FALSE(run.Generate(progress));
    EXPECT_TRUE(run.op.NeedsCalculation());
}

// Memory running out anywhere on the run's thread passes as an exception and
// leaves no toolpath, levels, net or context behind.
TEST(OpWaterline, AnExceptionLeavesNoRunState)
{
    long total = 0;
    {
        BlockRun run;
        // The count starts after BlockRun is built, so it covers the run and not the making of the
        // model.
        ResetAllocationCount();
        ASSERT_TRUE(run.Generate());
        total = AllocationCount();
    }
    // Above 20, even total / 20 is at least 1 and names a real allocation. A total of 200 would
    // give failures at 10, 100 and 180, early, halfway and late in the run.
    ASSERT_GT(total, 20);
    for (long at : {total / 20, total / 2, total * 9 / 10}) {
        SCOPED_TRACE(at);
        BlockRun run;
        bool threw = false;
        try {
            // Made after BlockRun, so the model is built undisturbed, and destroyed on leaving the
            // try block, before the handler and the checks below run.
            FailingAllocation fail(at);
            run.Generate();
        } catch (const std::bad_alloc&) {
            // Only running out of memory is caught. If the run swallowed the failure, threw would
            // stay false and the test would fail.
            threw = true;
        }
        EXPECT_TRUE(threw);
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_FALSE(run.op.HasRunState());
    }
}

// The run lowers only its own thread (and the level workers it starts); the
// thread that started it keeps its priority.
TEST(OpWaterline, TheCallersThreadKeepsItsPriority)
{
    // Linux keeps the nice value for each thread, and getpriority takes a thread id, so this reads
    // the calling thread alone and not the whole process.
    const auto threadNice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); };
    const int before = threadNice();
    BlockRun run;
    bool result = false;
    // The run gets a thread of its own, because it is the one whose priority is lowered. It
    // borrows local variables by reference, so it has to be joined before they are read or go out
    // of scope.
    std::thread worker([&] { result = run.op.Generate(run.model, nullptr, run.box, run.region, Point(0, 0, 0),
                                                       bv::progress::Create()); });
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(threadNice(), before);
}

TEST(OpWaterlineSafety, FixturesToolsAndLinking)
{
    using Make = cltest::KitFixture (*)();
    struct Case {
        const char* name;
        Make make;
        const char* shape;
    };
    // The shape names only choose a corner radius further down; the cutter is otherwise the same 6
    // mm tool.
    const Case cases[] = {{"sphere on plate", &cltest::SphereOnPlate, "ball"},
                          {"sphere on plate", &cltest::SphereOnPlate, "bull"},
                          {"block in stock", &cltest::BlockInStock, "flat"},
                          {"pocket with island", &cltest::PocketWithIsland, "flat"},
                          {"pocket with island", &cltest::PocketWithIsland, "ball"}};
    for (const Case& c : cases) {
        const cltest::KitFixture fixture = c.make();
        for (int variant = 0; variant < 4; ++variant) {
            // The four variants are the pairs of two switches: 0 and 2 go depth first, 2 and 3 use
            // full retracts. Variant 1 has neither and variant 2 has both.
            const bool depthFirst = variant % 2 == 0, retracts = variant / 2 == 1;
            auto op = std::make_shared<bvOpWaterline>();
            auto tool = LongBall(6.0);
            const std::string shape(c.shape);
            // This replaces the radius that LongBall set: 3 is half the diameter and makes a ball,
            // 1 rounds just the edge, and 0 leaves a flat end.
            tool->SetCornerRadius(shape == "ball" ? 3.0 : shape == "bull" ? 1.0 : 0.0);
            op->SetTool(tool);
            op->SetStepdown(Dimension::FromMM(1.0));
            op->SetTolerance(Dimension::FromMM(0.02));
            op->SetDepthFirst(depthFirst);
            op->SetFullRetractsOnly(retracts);
            testing::internal::CaptureStdout();
            const cltest::SafetyRun run = cltest::CheckSetup(fixture, cltest::MakeKitSetup(fixture, {op}));
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(cltest::IsSafe(run)) << c.name << ", " << c.shape << (depthFirst ? ", depth first" : "")
                                             << (retracts ? ", full retracts" : "");
            EXPECT_TRUE(cltest::TimedAsWritten(run)) << c.name << ", " << c.shape;
            // An empty toolpath could pass as safe, so each combination must really have cut
            // something.
            EXPECT_FALSE(op->GetMoves().empty()) << c.name << ", " << c.shape;
        }
    }
}
