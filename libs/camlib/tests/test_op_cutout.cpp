// The cutout as an operation: its settings and their limits, its file form,
// writing, cloning and the registry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../bv/tests/comma_locale.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Moves.h"
#include "camlib/Tool.h"
#include "camlib/bvOp2D.h"
#include "recording_output.h"
#include "test_ops.h"
#include "json_text.h"

namespace {

// A cutout with every setting away from its default.
std::shared_ptr<bvOp2D> Configured()
{
    auto op = std::make_shared<bvOp2D>();
    op->SetTool(MakeTestTool(7, 6.0));
    // Has to follow SetTool, which overwrites the speed with the tool's own.
    op->SetRPM(12000);
    op->SetFeedrate(Dimension::FromMM(800.0));
    op->SetPlungeRate(Dimension::FromMM(200.0));
    op->SetRampRate(Dimension::FromMM(300.0));
    op->SetTolerance(Dimension::FromMM(0.02));
    op->SetStepdown(Dimension::FromMM(3.0));
    op->SetRampAngle(5.0);
    op->SetRampEntry(true);
    // Climb is on by default, so false is the value that differs.
    op->SetClimb(false);
    op->SetFullRetractsOnly(true);
    op->SetEnableArcFit(true);
    op->SetArcFitTolerance(Dimension::FromMM(0.05));
    op->SetDescription(L"Free the part");
    return op;
}

}  // namespace

TEST(OpCutout, IdentityAndDefaults)
{
    bvOp2D op;
    EXPECT_STREQ(op.GetTypeKey(), "twod");
    // The defaults key is not built from the type key here, so neither can be derived from the
    // other.
    EXPECT_STREQ(op.GetDefaultsKey(), "twoDFinishDefaults");
    EXPECT_EQ(op.GetDisplayName(), L"2D Cutout");
    EXPECT_TRUE(op.IsThreeD());
    EXPECT_TRUE(op.IsNotRoughing());
    // A new operation has no toolpath yet, so it starts out needing calculation.
    EXPECT_TRUE(op.NeedsCalculation());
    // The built-in lengths and rates are in inches, while Configured uses millimetres, so a
    // setting that falls back to its default is easy to tell apart.
    EXPECT_DOUBLE_EQ(op.GetFeedrate().GetInch(), 5.0);
    EXPECT_DOUBLE_EQ(op.GetPlungeRate().GetInch(), 2.0);
    EXPECT_DOUBLE_EQ(op.GetRampRate().GetInch(), 2.0);
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetInch(), 0.001);
    EXPECT_DOUBLE_EQ(op.GetStepdown().GetInch(), 0.1);
    EXPECT_EQ(op.GetRPM(), 5000);
    EXPECT_DOUBLE_EQ(op.GetRampAngle(), 3.0);
    EXPECT_FALSE(op.GetRampEntry());
    EXPECT_TRUE(op.GetClimb());
    EXPECT_FALSE(op.GetFullRetractsOnly());
    EXPECT_FALSE(op.GetEnableArcFit());
    EXPECT_DOUBLE_EQ(op.GetArcFitTolerance().GetInch(), 0.001);
}

TEST(OpCutout, SettersKeepTheirLimitsAndInvalidateOnlyForGeometry)
{
    bvOp2D op;
    // The lower limit is 0.001 in the unit of the given value. 0.0005 mm is raised to 0.001 mm,
    // but 0.0005 inch, which is 0.0127 mm, is kept, and neither changes its unit.
    op.SetTolerance(Dimension::FromMM(0.0005));
    EXPECT_TRUE(op.GetTolerance().IsMM());
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001);
    op.SetTolerance(Dimension::FromInch(0.0005));
    EXPECT_TRUE(op.GetTolerance().IsInch());
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetInch(), 0.0005);

    // Angles are clamped to 1..89 degrees. A ramp at 0 would never descend, and one at 90 would be
    // a straight plunge.
    op.SetRampAngle(0.5);
    EXPECT_DOUBLE_EQ(op.GetRampAngle(), 1.0);
    op.SetRampAngle(90.0);
    EXPECT_DOUBLE_EQ(op.GetRampAngle(), 89.0);

    // A step of zero or less would never reach the bottom, so it is dropped and the old step
    // stays. As nothing changed, the flag must stay untouched as well.
    for (double bad : {0.0, -2.0}) {
        op.MarkCalculated();
        op.SetStepdown(Dimension::FromMM(bad));
        EXPECT_DOUBLE_EQ(op.GetStepdown().GetInch(), 0.1) << bad;
        EXPECT_FALSE(op.NeedsCalculation()) << bad;
    }

    // Rates, speed and the flags are applied when writing, not computing.
    op.MarkCalculated();
    op.SetFeedrate(Dimension::FromMM(100.0));
    op.SetPlungeRate(Dimension::FromMM(50.0));
    op.SetRPM(9000);
    op.SetEnabled(false);
    op.SetSelected(false);
    EXPECT_FALSE(op.NeedsCalculation());

    // Each entry makes one change that affects the computed moves. A failure prints the index,
    // counted from 0, so new entries are best added at the end.
    const std::function<void(bvOp2D&)> geometric[] = {
        [](bvOp2D& o) { o.SetStepdown(Dimension::FromMM(2.0)); },
        [](bvOp2D& o) { o.SetRampAngle(10.0); },
        [](bvOp2D& o) { o.SetRampEntry(true); },
        [](bvOp2D& o) { o.SetRampRate(Dimension::FromMM(10.0)); },
        [](bvOp2D& o) { o.SetClimb(false); },
        [](bvOp2D& o) { o.SetFullRetractsOnly(true); },
        [](bvOp2D& o) { o.SetEnableArcFit(true); },
        [](bvOp2D& o) { o.SetArcFitTolerance(Dimension::FromMM(0.1)); },
        [](bvOp2D& o) { o.SetTolerance(Dimension::FromMM(0.1)); },
        [](bvOp2D& o) { o.SetTool(MakeTestTool(3, 4.0)); },
        [](bvOp2D& o) { o.SetRegion(MachineRegion::Polylines()); },
        [](bvOp2D& o) { o.ClearRegion(); },
        [](bvOp2D& o) { o.ClearToolpath(); },
    };
    // The entries share one operation and their changes pile up; only the flag is reset between
    // them. Clearing a region that is already empty still has to invalidate.
    for (std::size_t i = 0; i < std::size(geometric); ++i) {
        op.MarkCalculated();
        geometric[i](op);
        EXPECT_TRUE(op.NeedsCalculation()) << "setter " << i;
    }
}

TEST(OpCutout, ToolIsNeverEmptyOrSizelessOnceAsked)
{
    bvOp2D op;
    // Asking for the tool changes the operation: before the first GetTool the file form has no
    // tool, and afterwards it holds the default one. The order of these checks therefore matters.
    EXPECT_FALSE(op.ToJSON().HasMember("tool"));
    const auto tool = op.GetTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetToolNumber(), 102);
    // 3.175 mm is 1/8 inch. Together with the zero corner radius this makes the default a flat end
    // mill.
    EXPECT_NEAR(tool->GetDiameterMM(), 3.175, 1e-9);
    EXPECT_DOUBLE_EQ(tool->GetCornerRadius(), 0.0);
    EXPECT_TRUE(op.ToJSON().HasMember("tool"));

    auto given = MakeTestTool(9, 5.0);
    // The speed is set on the tool before it is handed over, because SetTool is the moment the
    // operation takes it.
    given->SetRPM(15000);
    op.SetTool(given);
    EXPECT_EQ(op.GetTool(), given);  // shared, not copied
    EXPECT_EQ(op.GetRPM(), 15000);

    // Null and sizeless tools are not reported as errors; the next GetTool answers with the
    // default tool instead.
    op.SetTool(nullptr);
    EXPECT_EQ(op.GetTool()->GetToolNumber(), 102);
    op.SetTool(std::make_shared<CTool>());  // no size
    EXPECT_EQ(op.GetTool()->GetToolNumber(), 102);

    // A shared tool edited to no size after it was set.
    auto shared = MakeTestTool(11, 4.0);
    op.SetTool(shared);
    // The caller still holds the shared tool and can change it later, so a size check in SetTool
    // alone is not enough: GetTool has to look again each time.
    shared->SetDiameter(0.0);
    EXPECT_EQ(op.GetTool()->GetToolNumber(), 102);
}

TEST(OpCutout, PostWritesOnlyWhenEnabledAndSelected)
{
    // Bit 0 is enabled, bit 1 is selected. A fresh operation is built for each state, so nothing
    // carries over.
    for (int state = 0; state < 4; ++state) {
        bvOp2D op;
        op.SetEnabled(state & 1);
        op.SetSelected(state & 2);
        RecordingOutput out;
        EXPECT_TRUE(op.Post(out, bv::progress::Create()));
        // Nothing has been generated, so the comment must be the whole output, with no spindle,
        // feed or move calls after it.
        if (state == 3)
            EXPECT_EQ(out.calls, std::vector<std::string>{"Comment 2D Cutout"});
        else
            EXPECT_TRUE(out.calls.empty()) << state;
    }
}

TEST(OpCutout, FileFormHasItsKeysAndTypesAndRoundTrips)
{
    const auto op = Configured();
    const json_value value = op->ToJSON();
    using T = json_value::Type;
    // Fixes the JSON type of each key as well as its name. Here "enabled" is a boolean, whereas
    // the drilling, facing, stock-edge and contour operations store it as a number.
    const std::pair<const char*, T> keys[] = {
        {"type", T::String},          {"displayMM", T::Bool},        {"enabled", T::Bool},
        {"tolerance", T::Double},     {"plungerate", T::Double},     {"ramprate", T::Double},
        {"feedrate", T::Double},      {"stepdown", T::Double},       {"rampAngle", T::Double},
        {"rampEntry", T::Bool},       {"climb", T::Bool},            {"rpm", T::Long},
        {"tool", T::Object},          {"fullRetractsOnly", T::Bool}, {"enableArcFit", T::Bool},
        {"arcFitTolerance", T::Double}, {"uuid", T::String},         {"description", T::String},
    };
    for (const auto& [key, type] : keys)
        EXPECT_EQ(value.Get(key).GetType(), type) << key;
    // Makes an added key fail too, since the loop above would only notice a missing or retyped
    // one.
    EXPECT_EQ(value.MemberCount(), static_cast<int>(std::size(keys)));

    bvOp2D read;
    // Marked first, because a new operation needs calculation anyway and the check below would
    // prove nothing.
    read.MarkCalculated();
    ASSERT_TRUE(read.FromJSON(value));
    EXPECT_FALSE(read.NeedsCalculation());  // reading does not invalidate
    // Comparing the written text covers all the stored settings at once, the uuid and description
    // included.
    std::string a, b;
    value.Write(a);
    read.ToJSON().Write(b);
    EXPECT_EQ(a, b);

    RegisterMachineOps();
    // The registry picks the class by the "type" key; the uuid has to survive this route too, so
    // that the operation keeps its identity.
    const auto created = CreateMachineOpFromJSON(value);
    ASSERT_TRUE(created);
    EXPECT_STREQ(created->GetTypeKey(), "twod");
    EXPECT_EQ(created->GetUUID(), op->GetUUID());
}

TEST(OpCutout, ReaderCountsOnlyItsRequiredKeys)
{
    // Written once and parsed anew for each key, so every case lacks exactly one key. The uuid
    // also stays the same throughout.
    const std::string full = [] {
        std::string text;
        Configured()->ToJSON().Write(text);
        return text;
    }();
    // Leaving out any of these makes FromJSON return false, and the registry then returns null
    // instead of a half-read operation.
    const char* counted[] = {"enabled",  "tolerance", "plungerate", "ramprate",         "feedrate",
                             "stepdown", "rampAngle", "rampEntry",  "climb",            "rpm",
                             "fullRetractsOnly",      "enableArcFit", "arcFitTolerance"};
    for (const char* key : counted) {
        json_value value = Parse(full);
        value.RemoveMember(key);
        bvOp2D op;
        const Dimension arcFit = op.GetArcFitTolerance();
        EXPECT_FALSE(op.FromJSON(value)) << key;
        if (std::string(key) == "arcFitTolerance") {
            // A missing key leaves the setting as it was, even though the read as a whole is
            // reported as failed.
            EXPECT_EQ(op.GetArcFitTolerance(), arcFit);
        }
        RegisterMachineOps();
        EXPECT_FALSE(CreateMachineOpFromJSON(value)) << key;
    }
    // These may be absent. FromJSON is called on an existing cutout, so it does not need "type" to
    // know what to build.
    for (const char* key : {"uuid", "description", "tool", "type", "displayMM"}) {
        json_value value = Parse(full);
        value.RemoveMember(key);
        bvOp2D op;
        EXPECT_TRUE(op.FromJSON(value)) << key;
    }
}

TEST(OpCutout, ReaderAcceptsWholeNumbersAndRefusesLoopingValues)
{
    std::string text;
    Configured()->ToJSON().Write(text);

    json_value value = Parse(text);
    // A whole number in the file may arrive as an integer instead of a double, and is still read
    // as a length: 1 becomes 1 mm.
    value["arcFitTolerance"].SetInt(1);
    bvOp2D op;
    EXPECT_TRUE(op.FromJSON(value));
    EXPECT_DOUBLE_EQ(op.GetArcFitTolerance().GetMM(), 1.0);

    // The reader clamps as the setter does and still succeeds. The sign is not dropped: -30
    // becomes 1, not 30.
    struct Case {
        double angle;
        double stored;
    } angles[] = {{0.5, 1.0}, {90.0, 89.0}, {1e9, 89.0}, {-30.0, 1.0}, {45.0, 45.0}};
    for (const Case& c : angles) {
        value = Parse(text);
        value["rampAngle"].SetDouble(c.angle);
        bvOp2D angled;
        EXPECT_TRUE(angled.FromJSON(value));
        EXPECT_DOUBLE_EQ(angled.GetRampAngle(), c.stored) << c.angle;
    }

    // An unusable step does not fail the read; the operation keeps the step it had.
    for (double step : {0.0, -1.0}) {
        value = Parse(text);
        value["stepdown"].SetDouble(step);
        bvOp2D stepped;
        const Dimension kept = stepped.GetStepdown();
        EXPECT_TRUE(stepped.FromJSON(value));
        EXPECT_EQ(stepped.GetStepdown(), kept) << step;
    }

    value = Parse(text);
    value["tolerance"].SetDouble(0.0);
    bvOp2D tolerant;
    tolerant.FromJSON(value);
    // Zero leaves the default of 0.001 inch, 0.0254 mm, in place; it is not raised to the setter's
    // smallest value of 0.001 mm.
    EXPECT_DOUBLE_EQ(tolerant.GetTolerance().GetInch(), 0.001);
}

TEST(OpCutout, ReaderReplacesTheToolOnlyWithAUsableOne)
{
    std::string text;
    Configured()->ToJSON().Write(text);
    // A zero diameter, an object without a diameter and a value that is no object at all must have
    // the same effect.
    const std::string sizeless[] = {R"({"diameter": 0})", R"({})", R"("not a tool")"};
    for (const std::string& toolText : sizeless) {
        json_value value = Parse(text);
        value["tool"] = Parse(toolText);
        bvOp2D op;
        auto kept = MakeTestTool(5, 2.0);
        op.SetTool(kept);
        op.FromJSON(value);
        // Pointer equality shows that the earlier tool itself stays, neither replaced by the
        // default nor rebuilt with equal values.
        EXPECT_EQ(op.GetTool(), kept) << toolText;
    }
    bvOp2D op;
    ASSERT_TRUE(op.FromJSON(Parse(text)));
    EXPECT_EQ(op.GetTool()->GetToolNumber(), 7);
    EXPECT_NEAR(op.GetTool()->GetDiameterMM(), 6.0, 1e-9);
}

TEST(OpCutout, CloneKeepsEverySettingAndTheUuidButNoMoves)
{
    const auto op = Configured();
    // The region is not among the keys of the file form, so comparing the JSON below says nothing
    // about it and it needs a check of its own.
    MachineRegion::Polylines region(
        {CPolylinef(Pointf(0, 0, 0), Pointf(10, 0, 0), Pointf(10, 10, 0), Pointf(0, 10, 0))});
    op->SetRegion(region);
    // With the source marked as calculated, the copy can only need calculation if Clone does not
    // carry the flag over.
    op->MarkCalculated();
    const auto copy = std::dynamic_pointer_cast<bvOp2D>(op->Clone());
    ASSERT_TRUE(copy);
    std::string a, b;
    op->ToJSON().Write(a);
    copy->ToJSON().Write(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy->GetUUID(), op->GetUUID());
    EXPECT_EQ(copy->GetTool(), op->GetTool());
    EXPECT_EQ(copy->GetRegion().boundaries.size(), 1u);
    EXPECT_TRUE(copy->GetMoves().empty());
    EXPECT_TRUE(copy->NeedsCalculation());
}

// TEST_F takes the suite name from its fixture class, so the empty subclass gives these tests
// their own name while keeping the base's set-up.
class CutoutCommaLocale : public CommaLocale {};

TEST_F(CutoutCommaLocale, CutoutReadsAndWritesPlainNumbers)
{
    bvOp2D op;
    // Both values have a fraction that a comma locale would write differently; whole numbers would
    // pass unnoticed.
    op.SetStepdown(Dimension::FromMM(2.5));
    op.SetRampAngle(7.5);
    std::string text;
    op.ToJSON().Write(text);
    EXPECT_NE(text.find("2.5"), std::string::npos) << text;
    EXPECT_EQ(text.find("2,5"), std::string::npos) << text;
    bvOp2D read;
    // Reading happens under the same locale: a parser that expects a comma would stop at the point
    // and return 2 for 2.5.
    ASSERT_TRUE(read.FromJSON(Parse(text)));
    EXPECT_DOUBLE_EQ(read.GetStepdown().GetMM(), 2.5);
    EXPECT_DOUBLE_EQ(read.GetRampAngle(), 7.5);
}
