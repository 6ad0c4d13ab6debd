// Z-level roughing as an operation object: its settings and what marks it for
// recalculation, its file form, its writing and its copies.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Tool.h"
#include "camlib/bvOpRough.h"
#include "recording_output.h"
#include "test_ops.h"
#include "json_text.h"

namespace {

}  // namespace

// Checks the roughing operation through its public interface: which setters make a calculated
// toolpath stale, how values are clamped, how the registry makes and clones one, what its JSON
// holds and how strictly that is read back, and what posting writes. Most tests change an
// operation by setters or by edited JSON and then compare getters or the JSON text. The table
// cases for setters and for reading build a new operation for each row, so rows cannot affect one
// another. The posting test instead keeps one operation and sets both of its flags anew each time
// round.
TEST(OpRough, SettersInvalidateOnlyWhatChangesTheToolpath)
{
    // The expected NeedsCalculation after the setter has run on an operation just marked
    // calculated is held in invalidates.
    struct Case {
        const char* name;
        std::function<void(bvOpRough&)> set;
        bool invalidates;
    };
    // Entry angle and ramping come twice because their setters compare with the stored value. A
    // new operation has an angle of 3 and ramping off, so setting those again keeps the toolpath,
    // while 5 or true drops it. Feeds, speed and the enabled and selected flags do not count as
    // changes to the path.
    const Case cases[] = {
        {"stepover", [](bvOpRough& op) { op.SetStepover(Dimension::FromMM(2)); }, true},
        {"stepdown", [](bvOpRough& op) { op.SetStepdown(Dimension::FromMM(2)); }, true},
        {"stock to leave", [](bvOpRough& op) { op.SetStockToLeave(Dimension::FromMM(0.2)); }, true},
        {"mill type", [](bvOpRough& op) { op.SetMillType(0); }, true},
        {"conformal", [](bvOpRough& op) { op.SetConformal(false); }, true},
        {"contour path", [](bvOpRough& op) { op.SetContourPath(true); }, true},
        {"tolerance", [](bvOpRough& op) { op.SetTolerance(Dimension::FromMM(0.1)); }, true},
        {"tool", [](bvOpRough& op) { op.SetTool(MakeTestTool(3, 6.0)); }, true},
        {"region", [](bvOpRough& op) { op.ClearRegion(); }, true},
        {"entry angle changed", [](bvOpRough& op) { op.SetEntryAngle(5.0); }, true},
        {"entry angle unchanged", [](bvOpRough& op) { op.SetEntryAngle(3.0); }, false},
        {"ramping changed", [](bvOpRough& op) { op.SetEnableRamping(true); }, true},
        {"ramping unchanged", [](bvOpRough& op) { op.SetEnableRamping(false); }, false},
        {"feed rate", [](bvOpRough& op) { op.SetFeedrate(Dimension::FromMM(900)); }, false},
        {"plunge rate", [](bvOpRough& op) { op.SetPlungeRate(Dimension::FromMM(300)); }, false},
        {"speed", [](bvOpRough& op) { op.SetRPM(12000); }, false},
        {"enabled", [](bvOpRough& op) { op.SetEnabled(false); }, false},
        {"selected", [](bvOpRough& op) { op.SetSelected(false); }, false},
    };
    for (const Case& c : cases) {
        bvOpRough op;
        // An operation needs calculation from the start, so without this mark the rows expecting
        // false would fail whatever their setter did, and the rows expecting true would prove
        // nothing.
        op.MarkCalculated();
        c.set(op);
        EXPECT_EQ(op.NeedsCalculation(), c.invalidates) << c.name;
    }
}

TEST(OpRough, EntryAngleAndToleranceAreKeptInRange)
{
    // The angle is held between 1 and 89, so 0 is stored as 1 and 120 as 89.
    bvOpRough op;
    op.SetEntryAngle(0.0);
    EXPECT_EQ(op.GetEntryAngle(), 1.0);
    op.SetEntryAngle(120.0);
    EXPECT_EQ(op.GetEntryAngle(), 89.0);
    // Setting what is stored, even through the clamp, changes nothing.
    op.MarkCalculated();
    // 95 clamps to the 89 already stored by the 120 above. The setter has to clamp before it
    // compares, or this call would throw away a valid toolpath.
    op.SetEntryAngle(95.0);
    EXPECT_FALSE(op.NeedsCalculation());

    // The minimum is 0.001 mm, whatever unit is given, and the unit is kept. 0.0005 mm is raised
    // to it, while 0.0001 inch is 0.00254 mm, already above it, and stays 0.0001 in inches.
    op.SetTolerance(Dimension::FromMM(0.0005));
    EXPECT_EQ(op.GetTolerance().GetUnit(), Dimension::kMM);
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001);
    op.SetTolerance(Dimension::FromInch(0.0001));
    EXPECT_EQ(op.GetTolerance().GetUnit(), Dimension::kInch);
    EXPECT_DOUBLE_EQ(op.GetTolerance().GetValue(), 0.0001);
}

TEST(OpRough, IdentityAndCopies)
{
    // The registry is filled first, since the operation is then asked for by its type name.
    RegisterMachineOps();
    std::shared_ptr<CMachineOp> made = CreateMachineOp("parallelrough");
    ASSERT_TRUE(made);
    auto* op = dynamic_cast<bvOpRough*>(made.get());
    ASSERT_TRUE(op);
    EXPECT_EQ(op->GetDisplayName(), L"Rough Operation");
    EXPECT_EQ(std::string(op->GetDefaultsKey()), "roughDefaults");
    // The query is phrased in the negative, so false is the answer that marks this as roughing.
    EXPECT_FALSE(op->IsNotRoughing());
    EXPECT_TRUE(op->IsThreeD());
    EXPECT_TRUE(op->NeedsCalculation());

    op->SetStepdown(Dimension::FromMM(1.5));
    op->SetConformal(false);
    // Marking the original calculated makes the last check meaningful: the clone must need
    // calculation by itself, not because it took over the original's flag.
    op->MarkCalculated();
    std::shared_ptr<CMachineOp> clone = op->Clone();
    auto* copy = dynamic_cast<bvOpRough*>(clone.get());
    ASSERT_TRUE(copy);
    // A clone keeps the identity of its original and points to the same tool object, so a change
    // made to that tool is seen by both.
    EXPECT_EQ(copy->GetUUID(), op->GetUUID());
    EXPECT_EQ(copy->GetTool(), op->GetTool());
    EXPECT_EQ(Text(copy->ToJSON()), Text(op->ToJSON()));
    EXPECT_TRUE(copy->GetMoves().empty());
    EXPECT_TRUE(copy->NeedsCalculation());
}

TEST(OpRough, DefaultFileForm)
{
    bvOpRough op;
    // Searching the text pins the number format as well as the values: lengths are in millimetres
    // with six decimals, so the step-over of 2.540000 is 0.1 inch and the tolerance of 0.025400 is
    // 0.001 inch.
    const std::string text = Text(op.ToJSON());
    for (const char* expected :
         {"\"conformal\":true", "\"contourPath\":false", "\"enableRamping\":false", "\"entryAngle\":3.000000",
          "\"millType\":1", "\"rpm\":5000", "\"stepover\":2.540000", "\"stepdown\":0.254000",
          "\"tolerance\":0.025400", "\"stockToLeave\":0.254000", "\"feedrate\":25.400000",
          "\"plungerate\":25.400000", "\"type\":\"parallelrough\"", "\"enabled\":true",
          "\"description\":\"Rough Operation\""})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;

    const json_value saved = op.ToJSON();
    // GetKey returns an empty string past the last member, which ends the loop. Comparing sets
    // catches a missing key and an extra one alike, but leaves the order of the keys free.
    std::set<std::string> keys;
    for (int i = 0; !saved.GetKey(i).empty(); ++i)
        keys.insert(saved.GetKey(i));
    EXPECT_EQ(keys, (std::set<std::string>{"type", "tolerance", "stepover", "feedrate", "plungerate",
                                           "stockToLeave", "stepdown", "entryAngle", "enableRamping", "rpm",
                                           "enabled", "uuid", "description", "tool", "conformal",
                                           "contourPath", "millType"}));
}

TEST(OpRough, FileFormRoundTrips)
{
    // Apart from the feed and plunge rates, the settings are moved away from their defaults. A key
    // that the reader ignored would then leave the default in place and show up as a difference in
    // the text.
    bvOpRough op;
    op.SetTool(MakeTestTool(7, 6.0));
    op.SetStepover(Dimension::FromMM(3.0));
    op.SetStepdown(Dimension::FromMM(2.5));
    op.SetStockToLeave(Dimension::FromMM(0.5));
    op.SetTolerance(Dimension::FromMM(0.02));
    op.SetEntryAngle(7.5);
    op.SetEnableRamping(true);
    op.SetMillType(0);
    op.SetConformal(false);
    op.SetContourPath(true);
    op.SetRPM(18000);
    op.SetDescription(L"Rough the block");

    RegisterMachineOps();
    std::shared_ptr<CMachineOp> loaded = CreateMachineOpFromJSON(op.ToJSON());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Text(loaded->ToJSON()), Text(op.ToJSON()));
    EXPECT_EQ(loaded->GetUUID(), op.GetUUID());
}

TEST(OpRough, ReaderRequiresItsKeysAndChecksEveryLength)
{
    // edit damages a good file, result is what FromJSON must return for it, and check looks at the
    // operation afterwards. A null check means that only the returned value matters.
    struct Case {
        const char* name;
        std::function<void(json_value&)> edit;
        bool result;
        std::function<void(const bvOpRough&)> check;
    };
    // A result of true does not mean that the value was taken. Steps that are zero, negative or
    // tiny and lengths that are not finite are passed over and the operation keeps what it had,
    // while a tolerance of 0 is raised to 0.001 and an entry angle of -5 is clamped to 1.
    const Case cases[] = {
        {"no entryAngle or enableRamping",
         [](json_value& v) {
             v.RemoveMember("entryAngle");
             v.RemoveMember("enableRamping");
         },
         true,
         [](const bvOpRough& op) {
             // Missing here means back to the default, not unchanged: the operation held 10 and
             // true before the read.
             EXPECT_EQ(op.GetEntryAngle(), 3.0);
             EXPECT_FALSE(op.GetEnableRamping());
         }},
        {"no millType", [](json_value& v) { v.RemoveMember("millType"); }, false,
         [](const bvOpRough& op) { EXPECT_EQ(op.GetMillType(), 0); }},
        {"millType 7", [](json_value& v) { v["millType"].SetLong(7); }, true,
         [](const bvOpRough& op) { EXPECT_EQ(op.GetMillType(), 1); }},
        {"no uuid, description or tool",
         [](json_value& v) {
             // With these missing the read still succeeds, and the tool set before it stays,
             // recognised by its diameter of 6.
             v.RemoveMember("uuid");
             v.RemoveMember("description");
             v.RemoveMember("tool");
         },
         true, [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetTool()->GetDiameterMM(), 6.0); }},
        {"unreadable tool keeps the tool", [](json_value& v) { v["tool"] = json_value::Object(); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetTool()->GetDiameterMM(), 6.0); }},
        {"enabled as a number", [](json_value& v) { v["enabled"].SetLong(1); }, false, nullptr},
        {"entry angle out of range", [](json_value& v) { v["entryAngle"].SetDouble(-5); }, true,
         [](const bvOpRough& op) { EXPECT_EQ(op.GetEntryAngle(), 1.0); }},
        {"tolerance 0 is raised", [](json_value& v) { v["tolerance"].SetDouble(0.0); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.001); }},
        {"tolerance not finite", [](json_value& v) { v["tolerance"].SetString("nan"); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetTolerance().GetMM(), 0.02); }},
        {"stepdown 0", [](json_value& v) { v["stepdown"].SetDouble(0.0); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.5); }},
        {"stepdown negative", [](json_value& v) { v["stepdown"].SetDouble(-1.0); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.5); }},
        {"stepdown tiny", [](json_value& v) { v["stepdown"].SetDouble(1e-9); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 2.5); }},
        {"stepover 0", [](json_value& v) { v["stepover"].SetDouble(0.0); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepover().GetMM(), 3.0); }},
        {"stepover infinite", [](json_value& v) { v["stepover"].SetString("inf"); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepover().GetMM(), 3.0); }},
        {"stock to leave infinite", [](json_value& v) { v["stockToLeave"].SetString("-inf"); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStockToLeave().GetMM(), 0.5); }},
        {"lengths as text", [](json_value& v) { v["stepdown"].SetString("1.25"); }, true,
         [](const bvOpRough& op) { EXPECT_DOUBLE_EQ(op.GetStepdown().GetMM(), 1.25); }},
    };
    // These are the saved keys that must be present. The ones left out are type and the five that
    // the cases above remove without making the read fail.
    const char* required[] = {"tolerance",    "stepover", "feedrate",  "plungerate",  "stockToLeave", "stepdown",
                              "enabled",      "conformal", "contourPath", "rpm",      "millType"};

    bvOpRough source;
    source.SetTool(MakeTestTool(7, 6.0));
    source.SetStepover(Dimension::FromMM(3.0));
    source.SetStepdown(Dimension::FromMM(2.5));
    source.SetStockToLeave(Dimension::FromMM(0.5));
    source.SetTolerance(Dimension::FromMM(0.02));
    const json_value saved = source.ToJSON();

    for (const Case& c : cases) {
        json_value edited = saved;
        c.edit(edited);
        bvOpRough op;
        // The lengths match those in the saved file, so a refused edit shows as the value already
        // held, such as 2.5 for the step-down. The angle of 10 and ramping differ from the
        // defaults, so that a reset can be told from a value kept.
        op.SetTool(MakeTestTool(7, 6.0));
        op.SetStepover(Dimension::FromMM(3.0));
        op.SetStepdown(Dimension::FromMM(2.5));
        op.SetStockToLeave(Dimension::FromMM(0.5));
        op.SetTolerance(Dimension::FromMM(0.02));
        op.SetEntryAngle(10.0);
        op.SetEnableRamping(true);
        // A false result does not promise an untouched operation: without millType the read fails,
        // yet the mill type ends as 0, where a new operation has 1.
        EXPECT_EQ(op.FromJSON(edited), c.result) << c.name;
        if (c.check)
            c.check(op);
    }
    for (const char* key : required) {
        json_value edited = saved;
        edited.RemoveMember(key);
        bvOpRough op;
        EXPECT_FALSE(op.FromJSON(edited)) << key;
    }
}

TEST(OpRough, PostWritesTheCommentAndEveryMoveOnlyWhenEnabledAndSelected)
{
    bvOpRough op;
    struct Case {
        bool enabled, selected;
    };
    // Each flag is switched off by itself, so looking at only one of them would not pass.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        op.SetEnabled(c.enabled);
        op.SetSelected(c.selected);
        RecordingOutput out;
        auto progress = bv::progress::Create();
        // Being skipped is not a failure: Post returns true even when it writes nothing.
        EXPECT_TRUE(op.Post(out, progress));
        // The operation was never calculated, so its opening comment is the whole output.
        if (c.enabled && c.selected)
            EXPECT_EQ(out.calls, std::vector<std::string>{"Comment Parallel Rough"});
        else
            EXPECT_TRUE(out.calls.empty());
        // A skipped operation must also report its progress as complete.
        EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
    }
}
