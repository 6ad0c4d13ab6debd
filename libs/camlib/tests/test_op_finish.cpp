// Composite finishing: what it passes down, its file form, what it generates
// and writes for each variant, and its failures.
#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

#include "bv/MemoryNeed.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "bv/Exception.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpWaterline.h"
#include "comma_locale.h"
#include "pencil_test_support.h"
#include "json_text.h"

using namespace pencil_test;

namespace {

// Exercises the composite finish, which drives a waterline, a parallel and a pencil operation from
// one set of parameters. FinishRun supplies the box-on-plate model with moderate settings,
// generates, and posts into a recorder; Sections then splits the recorded calls at their comments,
// so a test can see which part wrote moves. Tests that look at settings or the file form use a
// bare bvOpFinish and read the values back from its three parts. Posting writes whatever moves the
// parts hold, so a run has to be generated before its sections can be expected to contain any.
struct FinishRun : BoxOnPlate {
    bvOpFinish op;

    FinishRun()
    {
        op.SetTool(Ball(2 * R));
        op.SetTolerance(Dimension::FromMM(0.02));
        op.SetStepdown(Dimension::FromMM(2.0));
        op.SetStepover(Dimension::FromMM(1.5));
    }

    // The default progress is made anew for each call, so no run inherits the state of an earlier
    // one. A test passes its own when it wants to cancel the run or look at the children
    // afterwards.
    bool Generate(std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        // Whatever generating prints is caught and thrown away to keep the test log readable.
        // Googletest allows one capture at a time, so callers must not have one open.
        testing::internal::CaptureStdout();
        const bool result = op.Generate(model, net, box, region, Point(0, 0, 0), progress);
        testing::internal::GetCapturedStdout();
        return result;
    }

    std::vector<std::string> Posted()
    {
        RecordingOutput out(false);
        EXPECT_TRUE(op.Post(out, bv::progress::Create()));
        return out.calls;
    }
};

// The comments of a posted toolpath, each with the number of calls after it
// up to the next comment.
std::vector<std::pair<std::string, int>> Sections(const std::vector<std::string>& calls)
{
    // Calls before the first comment belong to no section and are dropped. For example "Comment
    // A", "Comment B", move, move gives (A, 0) and (B, 2).
    std::vector<std::pair<std::string, int>> sections;
    for (const std::string& call : calls) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; 8 is the length of "Comment " with its space.
        if (call.rfind("Comment ", 0) == 0)
            sections.emplace_back(call.substr(8), 0);
        else if (!sections.empty())
            ++sections.back().second;
    }
    return sections;
}

} // namespace

TEST(OpFinish, Construction)
{
    bvOpFinish op;
    EXPECT_EQ(std::string(op.GetTypeKey()), "compositefinish");
    EXPECT_EQ(std::string(op.GetDefaultsKey()), "compositeFinishDefaults");
    EXPECT_EQ(op.GetDisplayName(), L"3D Finish Operation");
    // The defaults are round inch values: 2.54 mm is a tenth of an inch, the feed of 254 is ten
    // inches, and the tolerance of 0.0254 is a thousandth.
    EXPECT_DOUBLE_EQ(op.GetStepover().GetMM(), 2.54);
    EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.54);
    EXPECT_DOUBLE_EQ(op.GetFeedrate().GetMM(), 254.0);

    const bvOpWaterline& waterline = op.GetWaterline();
    const bvOpParallelFinish& parallel = op.GetParallel();
    const bvOpPencil& pencil = op.GetPencil();
    EXPECT_TRUE(waterline.GetDepthFirst());
    EXPECT_FALSE(waterline.GetEnableArcFit());
    EXPECT_FALSE(pencil.GetCutoutOnly());
    EXPECT_FALSE(pencil.GetEnableArcFit());
    EXPECT_TRUE(waterline.IsEnabled() && parallel.IsEnabled() && pencil.IsEnabled());
    // The composite has a single angle and hands it to two parts, as the least angle of the
    // waterline and the greatest of the parallel. The two have to stay equal, or slopes between
    // them would be cut twice or not at all.
    EXPECT_EQ(waterline.GetMinAngle(), 45.0);
    EXPECT_EQ(parallel.GetMaxAngle(), 45.0);
    EXPECT_FALSE(parallel.GetLimitSurfaceAngle());
    EXPECT_DOUBLE_EQ(waterline.GetStepdown().GetMM(), 2.54);
    EXPECT_DOUBLE_EQ(parallel.GetStepover().GetMM(), 2.54);
    // The casts give the three parts one common type, which the braced list needs in order to be
    // looped over.
    for (const CMachineOp* sub : {static_cast<const CMachineOp*>(&waterline),
                                  static_cast<const CMachineOp*>(&parallel), static_cast<const CMachineOp*>(&pencil)}) {
        EXPECT_DOUBLE_EQ(sub->GetFeedrate().GetMM(), 254.0);
        EXPECT_DOUBLE_EQ(sub->GetPlungeRate().GetMM(), 254.0);
        EXPECT_DOUBLE_EQ(sub->GetTolerance().GetMM(), 0.0254);
    }
}

TEST(OpFinish, SettersReachTheirOperations)
{
    bvOpFinish op;
    auto tool = Ball(6.0);
    tool->SetRPM(9000);
    // Taken before the tool is set, so the equality further down proves that the setter reached
    // the part.
    EXPECT_NE(op.GetWaterline().GetTool(), tool);
    op.SetTool(tool);
    // The speed is set after the tool, whose own 9000 would otherwise be a possible answer; the
    // parts must report 7000.
    op.SetRPM(7000);
    op.SetFeedrate(Dimension::FromMM(800));
    op.SetPlungeRate(Dimension::FromMM(200));
    // Below the smallest tolerance allowed: 0.0001 is raised to 0.001, both in the composite and
    // in its parts.
    op.SetTolerance(Dimension::FromMM(0.0001));
    op.SetSelected(false);
    op.SetStepover(Dimension::FromMM(0.7));
    op.SetStepdown(Dimension::FromMM(0.9));
    op.SetMaxAngle(30);
    op.SetDirection(2);
    op.SetDontMachineTop(true);
    // Selection is passed down but enabling is not. A part's own enabled flag therefore says
    // nothing about whether the composite is switched on.
    op.SetEnabled(false);
    for (CMachineOp* sub : {static_cast<CMachineOp*>(&op.GetWaterline()), static_cast<CMachineOp*>(&op.GetParallel()),
                            static_cast<CMachineOp*>(&op.GetPencil())}) {
        SCOPED_TRACE(sub->GetTypeKey());
        EXPECT_EQ(sub->GetTool(), tool);
        EXPECT_EQ(sub->GetRPM(), 7000);
        EXPECT_DOUBLE_EQ(sub->GetFeedrate().GetMM(), 800);
        EXPECT_DOUBLE_EQ(sub->GetPlungeRate().GetMM(), 200);
        EXPECT_DOUBLE_EQ(sub->GetTolerance().GetMM(), 0.001);
        EXPECT_FALSE(sub->IsSelected());
        EXPECT_TRUE(sub->IsEnabled());  // enabled stays with the composite
    }
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001);
    EXPECT_DOUBLE_EQ(op.GetParallel().GetStepover().GetMM(), 0.7);
    EXPECT_DOUBLE_EQ(op.GetWaterline().GetStepdown().GetMM(), 0.9);
    EXPECT_EQ(op.GetWaterline().GetMinAngle(), 30.0);
    EXPECT_EQ(op.GetParallel().GetMaxAngle(), 30.0);
    EXPECT_EQ(op.GetParallel().GetDirection(), 2);
    EXPECT_TRUE(op.GetParallel().GetDontMachineTop());
    EXPECT_FALSE(op.IsEnabled());
}

TEST(OpFinish, WhichSettersAskForRecalculation)
{
    // These change the geometry of the path. The null tool is listed too: it asks for
    // recalculation although it replaces no tool.
    const std::pair<const char*, std::function<void(bvOpFinish&)>> flagging[] = {
        {"SetTool(null)", [](bvOpFinish& op) { op.SetTool(nullptr); }},
        {"SetTolerance", [](bvOpFinish& op) { op.SetTolerance(Dimension::FromMM(0.05)); }},
        {"SetStepover", [](bvOpFinish& op) { op.SetStepover(Dimension::FromMM(1)); }},
        {"SetStepdown", [](bvOpFinish& op) { op.SetStepdown(Dimension::FromMM(1)); }},
        {"SetMaxAngle", [](bvOpFinish& op) { op.SetMaxAngle(10); }},
        {"SetDirection", [](bvOpFinish& op) { op.SetDirection(1); }},
        {"SetDontMachineTop", [](bvOpFinish& op) { op.SetDontMachineTop(true); }},
        {"SetRegion", [](bvOpFinish& op) { op.SetRegion(cltest::SquareRegion(0, 0, 1, 1)); }},
        {"ClearRegion", [](bvOpFinish& op) { op.ClearRegion(); }},
    };
    // Feeds and speeds leave the path's shape alone, so calculated moves stay valid. The finish
    // type is also in this group, although it decides which parts the next run generates.
    const std::pair<const char*, std::function<void(bvOpFinish&)>> quiet[] = {
        {"SetFinishType", [](bvOpFinish& op) { op.SetFinishType(1); }},
        {"SetFeedrate", [](bvOpFinish& op) { op.SetFeedrate(Dimension::FromMM(10)); }},
        {"SetPlungeRate", [](bvOpFinish& op) { op.SetPlungeRate(Dimension::FromMM(10)); }},
        {"SetRPM", [](bvOpFinish& op) { op.SetRPM(100); }},
        {"SetEnabled", [](bvOpFinish& op) { op.SetEnabled(false); }},
        {"SetSelected", [](bvOpFinish& op) { op.SetSelected(false); }},
    };
    for (const auto& [name, change] : flagging) {
        SCOPED_TRACE(name);
        bvOpFinish op;
        // A new operation may already ask for calculation, so it is marked as calculated first;
        // otherwise the flagging cases could pass without the setter doing anything.
        op.MarkCalculated();
        change(op);
        EXPECT_TRUE(op.NeedsCalculation());
    }
    for (const auto& [name, change] : quiet) {
        SCOPED_TRACE(name);
        bvOpFinish op;
        op.MarkCalculated();
        change(op);
        EXPECT_FALSE(op.NeedsCalculation());
    }
    // A null tool changes no tool anywhere.
    bvOpFinish op;
    // The part's tool is compared by pointer, so even a swap for an equal tool would show.
    const auto before = op.GetPencil().GetTool();
    op.SetTool(nullptr);
    EXPECT_EQ(op.GetTool()->GetToolNumber(), GetDefaultTool()->GetToolNumber());
    EXPECT_EQ(op.GetPencil().GetTool(), before);
}

TEST(OpFinish, FileForm)
{
    bvOpFinish op;
    op.SetTool(Ball(6.0));
    op.SetStepover(Dimension::FromMM(0.7));
    op.SetStepdown(Dimension::FromMM(0.9));
    op.SetMaxAngle(30);
    // An unknown finish type is kept, not corrected: 7 is saved, read back as 7 and shown under
    // the 2D name.
    op.SetFinishType(7);
    op.SetDirection(1);
    op.SetRPM(8000);
    op.SetDescription(L"All over");
    const json_value saved = op.ToJSON();
    // Loading picks the class from the stored type, so the operations have to be registered before
    // CreateMachineOpFromJSON is called.
    RegisterMachineOps();
    std::shared_ptr<CMachineOp> loaded = CreateMachineOpFromJSON(saved);
    ASSERT_TRUE(loaded);
    // Comparing the whole text covers all saved members at once, including any added later that
    // are written but not read back.
    EXPECT_EQ(Text(loaded->ToJSON()), Text(saved));
    auto& finish = dynamic_cast<bvOpFinish&>(*loaded);
    EXPECT_EQ(finish.GetFinishType(), 7);
    EXPECT_EQ(finish.GetDisplayName(), L"2D Finish Operation");
    EXPECT_EQ(finish.GetDescription(), L"All over");
    EXPECT_EQ(finish.GetParallel().GetDirection(), 1);

    struct Case {
        const char* name;
        std::function<void(json_value&)> edit;
        std::function<void(const bvOpFinish&)> check;
    };
    // The saved job has an angle of 30, a stepover of 0.7 and a step-down of 0.9, while the reader
    // starts with its defaults. A refused value therefore shows as 2.54, not as the saved number.
    // Angles are brought into 0 to 90, and a tolerance that is too small is raised instead of
    // refused.
    const Case cases[] = {
        {"maxAngle 120 loads as 90", [](json_value& v) { v["maxAngle"].SetDouble(120); },
         [](const bvOpFinish& f) {
             EXPECT_EQ(f.GetMaxAngle(), 90.0);
             EXPECT_EQ(f.GetWaterline().GetMinAngle(), 90.0);
         }},
        {"maxAngle -5 loads as 0", [](json_value& v) { v["maxAngle"].SetDouble(-5); },
         [](const bvOpFinish& f) { EXPECT_EQ(f.GetMaxAngle(), 0.0); }},
        {"no stepover keeps the stepover", [](json_value& v) { v.RemoveMember("stepover"); },
         [](const bvOpFinish& f) {
             EXPECT_DOUBLE_EQ(f.GetStepover().GetMM(), 2.54);
             EXPECT_DOUBLE_EQ(f.GetStepdown().GetMM(), 0.9);
         }},
        {"a stepover of 0 is refused", [](json_value& v) { v["stepover"].SetDouble(0.0); },
         [](const bvOpFinish& f) { EXPECT_DOUBLE_EQ(f.GetParallel().GetStepover().GetMM(), 2.54); }},
        {"a stepover below 0.001 mm is refused", [](json_value& v) { v["stepover"].SetDouble(0.0005); },
         [](const bvOpFinish& f) { EXPECT_DOUBLE_EQ(f.GetStepover().GetMM(), 2.54); }},
        {"a negative step-down is refused", [](json_value& v) { v["stepdown"].SetDouble(-2.0); },
         [](const bvOpFinish& f) { EXPECT_DOUBLE_EQ(f.GetWaterline().GetStepdown().GetMM(), 2.54); }},
        {"a tolerance of 0 is raised", [](json_value& v) { v["tolerance"].SetDouble(0.0); },
         [](const bvOpFinish& f) { EXPECT_DOUBLE_EQ(f.GetPencil().GetTolerance().GetMM(), 0.001); }},
        {"direction 7 reads as 0", [](json_value& v) { v["direction"].SetInt(7); },
         [](const bvOpFinish& f) { EXPECT_EQ(f.GetDirection(), 0); }},
        {"rpm reaches the composite only", [](json_value& v) { v["rpm"].SetInt(1234); },
         [](const bvOpFinish& f) {
             // The parts take their speed from the tool when a job is loaded, so a separately
             // stored 1234 stays with the composite. SetRPM, by contrast, passes the speed down.
             EXPECT_EQ(f.GetRPM(), 1234);
             EXPECT_EQ(f.GetPencil().GetRPM(), f.GetTool()->GetRPM());
         }},
        {"no tool keeps the tool", [](json_value& v) { v.RemoveMember("tool"); },
         [](const bvOpFinish& f) { EXPECT_EQ(f.GetTool()->GetToolNumber(), GetDefaultTool()->GetToolNumber()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json_value value = saved;
        c.edit(value);
        // A fresh operation for each case keeps a value from an earlier case from standing in for
        // the default.
        bvOpFinish read;
        // A member that is missing or out of range does not fail the load; it is replaced or
        // passed over and the rest is still read.
        EXPECT_TRUE(read.FromJSON(value));
        c.check(read);
    }

    // A direction outside 0..2 set by a caller is saved as 0.
    bvOpFinish odd;
    odd.SetDirection(5);
    // Starts at a value that is never expected, so a read that changed nothing would not look like
    // 0.
    int direction = -1;
    ASSERT_TRUE(odd.ToJSON().Get("direction").GetLong(direction));
    EXPECT_EQ(direction, 0);
}

TEST(OpFinish, GeneratesAndWritesThreeToolpaths)
{
    FinishRun run;
    ASSERT_TRUE(run.Generate());
    EXPECT_FALSE(run.op.NeedsCalculation());
    const auto sections = Sections(run.Posted());
    // One heading for the composite and one for each part, in the order in which they are cut:
    // waterline, parallel, pencil.
    ASSERT_EQ(sections.size(), 4u);
    const char* names[] = {"Finish Operation", "Waterline Finish", "Parallel Finish", "Pencil Finish"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sections[i].first, names[i]);
    // The heading is followed at once by the waterline's comment, so it has no calls of its own.
    EXPECT_EQ(sections[0].second, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(sections[i].second, 0) << names[i];

    {
        SCOPED_TRACE("finishType 2 generates what 0 generates");
        FinishRun other;
        other.op.SetFinishType(bvOpFinish::k25D);
        EXPECT_EQ(other.op.GetDisplayName(), L"2.5D Finish Operation");
        ASSERT_TRUE(other.Generate());
        // The recorded calls are compared one by one, so generating has to give the same result
        // for the same input each time.
        EXPECT_EQ(other.Posted(), run.Posted());
    }
    {
        SCOPED_TRACE("a finishType out of range generates all three");
        FinishRun other;
        // Here 9 behaves like a full finish when generating, although an unknown type is displayed
        // under the 2D name.
        other.op.SetFinishType(9);
        ASSERT_TRUE(other.Generate());
        EXPECT_EQ(other.Posted(), run.Posted());
    }
    {
        SCOPED_TRACE("finishType 1 leaves the raster as it was but still writes it");
        FinishRun other;
        other.op.SetFinishType(bvOpFinish::k2D);
        auto progress = bv::progress::Create();
        ASSERT_TRUE(other.Generate(progress));
        EXPECT_TRUE(other.op.GetParallel().GetMoves().empty());
        // Child 1 belongs to the parallel part. It has to be finished even though that part is
        // skipped, or the whole progress would stop short of its end.
        EXPECT_TRUE(progress->GetChild(1)->IsDone());
        const auto some = Sections(other.Posted());
        // The skipped part still writes its comment, so there are four sections as before and the
        // third one is empty.
        ASSERT_EQ(some.size(), 4u);
        EXPECT_EQ(some[2].first, "Parallel Finish");
        EXPECT_EQ(some[2].second, 0);
        EXPECT_GT(some[3].second, 0);
    }
    {
        SCOPED_TRACE("a clone keeps its identity and writes no moves until generated");
        run.op.SetDescription(L"Everything");
        const std::shared_ptr<CMachineOp> clone = run.op.Clone();
        // The clone counts as the same operation, so it shares the UUID and the settings but not
        // the moves. Until it is generated it posts headings alone, and the posting still
        // succeeds.
        EXPECT_EQ(clone->GetUUID(), run.op.GetUUID());
        EXPECT_EQ(clone->GetDescription(), L"Everything");
        EXPECT_TRUE(clone->NeedsCalculation());
        RecordingOutput out(false);
        ASSERT_TRUE(clone->Post(out, bv::progress::Create()));
        for (const auto& [comment, calls] : Sections(out.calls))
            EXPECT_EQ(calls, 0) << comment;
        // Cloning must copy from the original without taking its moves away.
        EXPECT_FALSE(run.op.GetPencil().GetMoves().empty());
    }
}

TEST(OpFinish, DisabledAndFailedRuns)
{
    {
        SCOPED_TRACE("disabled: nothing generated or written, and true");
        FinishRun run;
        run.op.SetEnabled(false);
        // Being switched off is not a failure, so the result is true and a caller working through
        // a list of operations can carry on.
        EXPECT_TRUE(run.Generate());
        EXPECT_TRUE(run.op.GetPencil().GetMoves().empty());
        EXPECT_TRUE(run.Posted().empty());
    }
    {
        SCOPED_TRACE("not selected: nothing written");
        FinishRun run;
        ASSERT_TRUE(run.Generate());
        // Selection is consulted when posting: the moves have been generated and stay in place,
        // but none are written.
        run.op.SetSelected(false);
        EXPECT_TRUE(run.Posted().empty());
    }
    {
        SCOPED_TRACE("a sub-operation that fails ends the run, which stays to calculate");
        FinishRun run;
        auto progress = bv::progress::Create();
        // Cancelling beforehand makes the first part give up. The later parts must then not be
        // started, which is why the moves of the parallel and the pencil are looked at.
        progress->Cancel();
        EXPECT_FALSE(run.Generate(progress));
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_TRUE(run.op.GetParallel().GetMoves().empty());
        EXPECT_TRUE(run.op.GetPencil().GetMoves().empty());
    }
}

// A parallel part that would be refused for its work (more memory than this
// computer has) is refused before the waterline passes are made.
TEST(OpFinish, ParallelWorkIsRefusedBeforeTheWaterlineRuns)
{
    FinishRun run;
    // A stepover of a thousandth of a millimetre needs a huge number of passes, and the computer
    // is given just 1 MB, so the estimate is certain to exceed it.
    run.op.SetStepover(Dimension::FromMM(0.001));
    bv::ScopedComputerMemory computer(std::uint64_t(1) << 20);
    auto progress = bv::progress::Create();
    try {
        // Called on the operation itself, because FinishRun::Generate releases the captured output
        // only after a normal return and this call is expected to throw.
        run.op.Generate(run.model, run.net, run.box, run.region, Point(0, 0, 0), progress);
        ADD_FAILURE() << "not refused";
    } catch (const bv::Exception& e) {
        // Only the start of the message is compared, since the amount that follows depends on the
        // estimate. It names the part that is too large, not the composite.
        EXPECT_EQ(e.GetMessage().rfind("Parallel Finish needs about ", 0), 0u) << e.GetMessage();
    }
    // No child progress exists yet, which shows that the refusal comes before any part has been
    // started.
    EXPECT_EQ(progress->GetChildCount(), 0);
    EXPECT_TRUE(run.op.GetWaterline().GetMoves().empty());
    EXPECT_TRUE(run.op.NeedsCalculation());
}

// The net is built once for the waterline and the pencil, and a pencil
// before the composite on the same net leaves the composite's pencil its
// valleys.
TEST(OpFinish, SharesTheNetWithAPencilBeforeIt)
{
    FinishRun run;
    bvOpPencil pencil;
    // The same tool and tolerance as the composite are needed for the two pencils to find the same
    // valleys and so make the same number of moves.
    pencil.SetTool(run.op.GetTool());
    pencil.SetTolerance(run.op.GetTolerance());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(pencil.Generate(run.model, run.net, run.box, run.region, Point(), bv::progress::Create()));
    // This capture has to end before run.Generate opens its own.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(run.Generate());
    // Three users of the net, the separate pencil and the composite's waterline and pencil, lead
    // to one build. A second build would mean that one of them had thrown away the shared work.
    EXPECT_EQ(run.net->GetBuildCount(), 1u);
    EXPECT_FALSE(pencil.GetMoves().empty());
    // Equal counts show that the first pencil did not use up or alter what it found in the net;
    // had it done so, the composite's pencil would come out shorter.
    EXPECT_EQ(run.op.GetPencil().GetMoves().size(), pencil.GetMoves().size());
}

// A class of its own gives these tests their own suite name, as TEST_F takes the suite from the
// fixture.
class FinishFilesUnderACommaLocale : public CommaLocale {};

// The job file's numbers are the same whatever the user's locale.
TEST_F(FinishFilesUnderACommaLocale, RoundTrip)
{
    bvOpFinish finish;
    finish.SetStepover(Dimension::FromMM(0.75));
    finish.SetMaxAngle(37.5);
    bvOpPencil pencil;
    pencil.SetTolerance(Dimension::FromMM(0.015));
    std::string finishText, pencilText;
    finish.ToJSON().Write(finishText);
    pencil.ToJSON().Write(pencilText);
    // The text itself is searched, because a writer and a reader that both used the locale's comma
    // could agree with each other and still produce a file other computers cannot read. A wrong
    // writer would give 0,75 here.
    EXPECT_NE(finishText.find("0.75"), std::string::npos) << finishText;
    EXPECT_NE(pencilText.find("0.015"), std::string::npos) << pencilText;

    json_value finishValue, pencilValue;
    ASSERT_TRUE(finishValue.Parse(finishText));
    ASSERT_TRUE(pencilValue.Parse(pencilText));
    bvOpFinish finishRead;
    bvOpPencil pencilRead;
    EXPECT_TRUE(finishRead.FromJSON(finishValue));
    EXPECT_TRUE(pencilRead.FromJSON(pencilValue));
    // All three values differ from the defaults, so a number that was cut off at its decimal point
    // or passed over cannot go unnoticed.
    EXPECT_DOUBLE_EQ(finishRead.GetStepover().GetMM(), 0.75);
    EXPECT_DOUBLE_EQ(finishRead.GetMaxAngle(), 37.5);
    EXPECT_DOUBLE_EQ(pencilRead.GetTolerance().GetMM(), 0.015);
}
