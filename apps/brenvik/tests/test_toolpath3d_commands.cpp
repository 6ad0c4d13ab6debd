// The roughing, waterline and pencil commands run by name with scripted dialogs,
// and the rename command with scripted prompts: what a new operation starts
// from, what OK writes back, what Cancel leaves alone and what is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <stdexcept>

#include "Command.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"
#include "toolpath3d_command_support.h"

namespace {

// Most tests here run a command by name while a scripted dialog stands in for the real one. The
// script records the values the dialog opened with in `shown`, and its `answer` may change them
// before returning true for OK or false for Cancel. The test then reads the job's operations, the
// stored defaults and the messages the platform recorded. Two tests skip the commands and call the
// value checks and the tool-picking functions directly. Job, preferences and recorded messages
// outlast a single run, so loops clear what they count before running the next command.
constexpr const char* kCommands[] = {"roughing_toolpath", "waterline_finish_toolpath", "pencil_finish_toolpath"};

// The builder takes inches while the tests think in millimetres, so 6.0 goes in as about 0.2362. A
// diameter of 0 is allowed here and gives a tool the value checks treat as none at all.
std::shared_ptr<CTool> Mill(int number, double diameterMM)
{
    auto tool = MakeEndMill(number, diameterMM / 25.4, 0.5, 0.25, 2.0, 2);
    tool->SetAutomaticParameters(false);
    return tool;
}

// The fixture for the command tests. Add puts an operation into the job without going through a
// command, so a test can edit or cancel on something whose settings it chose itself.
class Toolpath3dCommands : public OperationCommandTest {
protected:
    // An operation of that kind in the job, calculated, with the job tolerance.
    template <class Op>
    std::shared_ptr<Op> Add()
    {
        // MarkCalculated comes last so that the operation starts out calculated, whatever setting
        // the tool or joining the job did to that state.
        auto op = std::make_shared<Op>();
        op->SetTool(Mill(7, 6.0));
        job().AddMachineOp(op);
        op->MarkCalculated();
        return op;
    }
    // Tells whether a command still counts as running after it returned, which matters most after
    // a refusal or an exception. The name has to be a registered one, because the result of the
    // lookup is used at once.
    static bool Running(const char* name) { return CBrenvik::GetInstance().FindCommand(name)->IsRunning(); }
};

// The warning has to come before any dialog: the count of dialogs shown stays 0 over the whole
// loop, and no operation is left behind.
TEST_F(Toolpath3dCommands, WithoutAModelEachCommandWarnsAndCreatesNothing)
{
    doc().SetGeometry(nullptr);
    ScriptedToolpath3dDialogs dialogs;
    for (const char* name : kCommands) {
        SCOPED_TRACE(name);
        // Cleared for each command, so that the size of 1 below counts this command's warning and
        // not the earlier ones.
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson(name));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"No file loaded");
        EXPECT_EQ(platform().shown[0].title, L"Warning");
        EXPECT_FALSE(Running(name));
    }
    EXPECT_EQ(dialogs.Shown(), 0u);
    EXPECT_TRUE(AllOps().empty());
}

// Splits the arguments into two groups. No arguments, no UUID, a UUID that is not a string and an
// empty one all mean "create"; a UUID that is a real string but names no operation of the
// command's kind makes the command return false.
TEST_F(Toolpath3dCommands, ArgumentsWithoutAUsableUuidCreateAndOtherUuidsAreRefusedSilently)
{
    // Held here as well as by the job, so it survives ClearMachineOps and can be added again for
    // the next command.
    auto finish = Add<bvOpFinish>();
    for (const char* name : kCommands) {
        for (const char* args : {"", "{}", R"({"UUID": 5})", R"({"UUID": ""})"}) {
            SCOPED_TRACE(std::string(name) + " " + args);
            job().ClearMachineOps();
            ScriptedToolpath3dDialogs dialogs;
            EXPECT_TRUE(RunCommandJson(name, args));
            EXPECT_EQ(dialogs.Shown(), 1u);
            ASSERT_EQ(AllOps().size(), 1u);
            EXPECT_TRUE(AllOps()[0]->IsEnabled());
        }
        job().ClearMachineOps();
        job().AddMachineOp(finish);
        // Taken after the finishing operation is back in the job, so a difference can only come
        // from the two refused runs.
        const DocumentSnapshot before = TakeSnapshot(doc());
        ScriptedToolpath3dDialogs dialogs;
        // The first UUID does exist in the job but belongs to a finishing operation, which none of
        // the three commands edits; the second exists nowhere.
        for (const std::string& uuid : {finish->GetUUID(), std::string("no-such-operation")})
            EXPECT_FALSE(RunCommandJson(name, UuidArgs(uuid)));
        EXPECT_EQ(dialogs.Shown(), 0u);
        // The messages are not cleared in this test, so this covers the four creating runs as well
        // as the refusals.
        EXPECT_TRUE(platform().shown.empty());
        EXPECT_EQ(TakeSnapshot(doc()), before);
        EXPECT_FALSE(Running(name));
    }
}

// Nothing is changed in the dialogs, so what they show is purely the default tool and the proposal
// made for it. The expected figures come from the same feeds and speeds functions instead of fixed
// numbers, and stay right if the material or machine changes.
TEST_F(Toolpath3dCommands, FreshPreferencesOpenWithTheDefaultToolAndItsProposal)
{
    ScriptedToolpath3dDialogs dialogs;
    for (const char* name : kCommands)
        ASSERT_TRUE(RunCommandJson(name)) << name;

    const RoughValues& rough = dialogs.rough.shown.at(0);
    ASSERT_TRUE(rough.tool);
    EXPECT_EQ(rough.tool->GetToolNumber(), 102);
    const FeedsAndSpeeds clearing = FeedsSpeedsForClearing(CBrenvik::GetInstance().GetCurrentMachine(),
                                                           doc().GetMaterial(), rough.tool, false);
    EXPECT_NEAR(rough.stepoverPercent, 50.0, 1e-9);
    EXPECT_NEAR(rough.stepdown, clearing.stepdown, 1e-9);
    EXPECT_NEAR(rough.feedrate, clearing.feedrate, 1e-9);
    // The proposal's speed is a fraction and the dialog's a whole number; the fraction is cut off,
    // not rounded.
    EXPECT_EQ(rough.rpm, static_cast<int>(clearing.rpm));
    // The material keeps its allowance in inches, the dialog's value is in millimetres.
    EXPECT_NEAR(rough.stockToLeave, doc().GetMaterial().finishAllowance * 25.4, 1e-9);
    EXPECT_EQ(rough.entryAngle, 3.0);
    EXPECT_FALSE(rough.ramp);
    EXPECT_FALSE(rough.contourPath);
    EXPECT_TRUE(rough.conformal);
    EXPECT_TRUE(rough.climb);
    // A check returns a problem or nothing, so false means the values pass.
    EXPECT_FALSE(CheckRoughValues(rough)) << "opened with a value its own check refuses";

    const WaterlineValues& waterline = dialogs.waterline.shown.at(0);
    EXPECT_EQ(waterline.angle, 45.0);
    EXPECT_FALSE(waterline.fullRetracts);
    // These figures were worked out for the roughing dialog's tool, so they also need the
    // waterline dialog to open with a matching one. Waterline starts from the clearing proposal,
    // pencil below from the finishing one.
    EXPECT_NEAR(waterline.stepdown, clearing.stepdown, 1e-9);
    EXPECT_NEAR(waterline.feedrate, clearing.feedrate, 1e-9);
    EXPECT_FALSE(CheckWaterlineValues(waterline));

    const PencilValues& pencil = dialogs.pencil.shown.at(0);
    const FeedsAndSpeeds finishing = FeedsSpeedsForFinishing(CBrenvik::GetInstance().GetCurrentMachine(),
                                                             doc().GetMaterial(), pencil.tool, false);
    EXPECT_FALSE(pencil.cutoutOnly);
    EXPECT_NEAR(pencil.feedrate, finishing.feedrate, 1e-9);
    EXPECT_EQ(pencil.rpm, static_cast<int>(finishing.rpm));
    EXPECT_FALSE(CheckPencilValues(pencil));

    // Confirming a new operation also stores its values as the defaults for the next one, under a
    // key of its own for each kind.
    for (const char* key : {"roughDefaults", "waterlineFinishDefaults", "pencilFinishDefaults"})
        EXPECT_TRUE(StoredDefaults(key).IsObject()) << key;
    for (const auto& op : AllOps())
        EXPECT_NEAR(op->GetTolerance().GetMM(), job().GetTolerance(), 1e-12);
}

// The dialog's terms differ from the operation's: a stepover in percent becomes a length, the
// climb flag becomes a mill type, and the entry angle is held within 1 to 89 degrees.
TEST_F(Toolpath3dCommands, RoughingWritesBackInItsOwnTerms)
{
    struct Case {
        double entryAngle, storedAngle;
        bool climb;
        int millType;
    };
    // An angle of 0 is stored as 1 and 95 as 89, while 12.5 passes unchanged. Climb gives mill
    // type 0, otherwise 1. The 12.5 case has to stay last, as the check after the loop reads the
    // defaults it leaves.
    for (const Case& c : {Case{0.0, 1.0, true, 0}, Case{95.0, 89.0, false, 1}, Case{12.5, 12.5, true, 0}}) {
        SCOPED_TRACE(c.entryAngle);
        job().ClearMachineOps();
        ScriptedRoughDialog dialog([&](RoughValues& values) {
            values.tool = Mill(9, 8.0);
            values.stepoverPercent = 40.0;
            values.entryAngle = c.entryAngle;
            values.climb = c.climb;
            values.ramp = true;
            values.contourPath = true;
            values.stockToLeave = 0.4;
            values.rpm = 15000;
            return true;
        });
        ASSERT_TRUE(RunCommandJson("roughing_toolpath"));
        auto op = std::dynamic_pointer_cast<bvOpRough>(AllOps().at(0));
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetTool()->GetToolNumber(), 9);
        // 40 percent of the 8 mm tool is 3.2 mm.
        EXPECT_NEAR(op->GetStepover().GetMM(), 3.2, 1e-9);
        EXPECT_EQ(op->GetEntryAngle(), c.storedAngle);
        EXPECT_EQ(op->GetMillType(), c.millType);
        EXPECT_TRUE(op->GetEnableRamping());
        EXPECT_TRUE(op->GetContourPath());
        EXPECT_EQ(op->GetStockToLeave().GetMM(), 0.4);
        EXPECT_EQ(op->GetRPM(), 15000);  // after the tool, which brings its own
        // The defaults get the angle after limiting, not the one typed, so the next dialog cannot
        // open on 0 or 95.
        double stored = 0;
        StoredDefaults("roughDefaults").Get("entryAngle").GetDouble(stored);
        EXPECT_EQ(stored, c.storedAngle);
    }
    // The next new operation starts from these values where the proposal leaves them.
    ScriptedRoughDialog next;
    ASSERT_TRUE(RunCommandJson("roughing_toolpath"));
    EXPECT_EQ(next.shown.at(0).entryAngle, 12.5);
    EXPECT_TRUE(next.shown.at(0).ramp);
    // The 0.4 typed above is not carried over: stock to leave comes from the material each time,
    // unlike the angle and the ramp flag.
    EXPECT_NEAR(next.shown.at(0).stockToLeave, doc().GetMaterial().finishAllowance * 25.4, 1e-9);
}

// An edit must go through the existing operation and not a fresh one, or settings the user cannot
// see in the dialog would be lost.
TEST_F(Toolpath3dCommands, WaterlineAndPencilLeaveTheKeysTheirDialogsDoNotShow)
{
    auto waterline = Add<bvOpWaterline>();
    waterline->SetEnableArcFit(true);
    waterline->SetAdaptiveStep(3);
    waterline->SetDepthFirst(true);
    waterline->SetHelixAngle(7.0);
    waterline->SetArcFitTolerance(Dimension::FromMM(0.02));
    ScriptedWaterlineDialog waterlineDialog([](WaterlineValues& values) {
        values.angle = 30.0;
        values.fullRetracts = true;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("waterline_finish_toolpath", UuidArgs(waterline->GetUUID())));
    // Arc fitting is the exception: a waterline edit switches it off although it was on, and keeps
    // its tolerance. A pencil edit below leaves it on.
    EXPECT_FALSE(waterline->GetEnableArcFit());
    EXPECT_EQ(waterline->GetAdaptiveStep(), 3);
    EXPECT_TRUE(waterline->GetDepthFirst());
    EXPECT_EQ(waterline->GetHelixAngle(), 7.0);
    EXPECT_NEAR(waterline->GetArcFitTolerance().GetMM(), 0.02, 1e-12);
    EXPECT_EQ(waterline->GetMinAngle(), 30.0);
    EXPECT_TRUE(waterline->GetFullRetractsOnly());

    auto pencil = Add<bvOpPencil>();
    pencil->SetFullRetractsOnly(true);
    pencil->SetEnableArcFit(true);
    pencil->SetArcFitTolerance(Dimension::FromMM(0.03));
    ScriptedPencilDialog pencilDialog([](PencilValues& values) {
        values.cutoutOnly = true;
        values.feedrate = 777.0;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("pencil_finish_toolpath", UuidArgs(pencil->GetUUID())));
    EXPECT_TRUE(pencil->GetFullRetractsOnly());
    EXPECT_TRUE(pencil->GetEnableArcFit());
    EXPECT_NEAR(pencil->GetArcFitTolerance().GetMM(), 0.03, 1e-12);
    EXPECT_TRUE(pencil->GetCutoutOnly());
    EXPECT_EQ(pencil->GetFeedrate().GetMM(), 777.0);
    // One waterline and one pencil operation: both edits changed what was there and added nothing.
    EXPECT_EQ(AllOps().size(), 2u);
}

TEST_F(Toolpath3dCommands, CancelLeavesTheDocumentAndTheDefaultsAsTheyWere)
{
    auto rough = Add<bvOpRough>();
    auto waterline = Add<bvOpWaterline>();
    auto pencil = Add<bvOpPencil>();
    rough->SetTolerance(Dimension::FromMM(0.5));  // not the job's: an edit would change it
    // Marked again after the tolerance change, so that the check at the end speaks of the
    // cancelled edits and not of this preparation.
    rough->MarkCalculated();
    const DocumentSnapshot before = TakeSnapshot(doc());
    ScriptedToolpath3dDialogs dialogs(false);
    // The feed is changed before cancelling, which shows that values edited in the dialog do not
    // reach the operation or the defaults without OK.
    dialogs.rough.answer = [](RoughValues& values) {
        values.feedrate = 999;
        return false;
    };
    for (const char* name : kCommands)
        EXPECT_FALSE(RunCommandJson(name)) << name;
    EXPECT_FALSE(RunCommandJson("roughing_toolpath", UuidArgs(rough->GetUUID())));
    EXPECT_FALSE(RunCommandJson("waterline_finish_toolpath", UuidArgs(waterline->GetUUID())));
    EXPECT_FALSE(RunCommandJson("pencil_finish_toolpath", UuidArgs(pencil->GetUUID())));
    // Three attempts to create and three to edit each opened a dialog, so the false results come
    // from Cancel and not from an earlier refusal.
    EXPECT_EQ(dialogs.Shown(), 6u);
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(rough->NeedsCalculation());
    for (const char* key : {"roughDefaults", "waterlineFinishDefaults", "pencilFinishDefaults"})
        EXPECT_FALSE(StoredDefaults(key).IsDefined()) << key;
}

// With a flip job one command creates an operation in each of the two setups, and the shared UUID
// is what ties them together. An edit that stopped at the first match would leave the setups with
// different feeds.
TEST_F(Toolpath3dCommands, AFlipJobHoldsOneUuidInBothSetupsAndEditsReachTheSecond)
{
    LoadBox(true);
    for (const char* name : kCommands) {
        SCOPED_TRACE(name);
        job().ClearMachineOps();
        {
            // The inner block ends this script before the editing one below is set up.
            ScriptedToolpath3dDialogs dialogs;
            ASSERT_TRUE(RunCommandJson(name));
        }
        const auto setups = job().GetSetups();
        ASSERT_EQ(setups.size(), 2u);
        const std::string uuid = setups[0]->GetOps().at(0)->GetUUID();
        EXPECT_EQ(setups[1]->GetOps().at(0)->GetUUID(), uuid);
        ScriptedToolpath3dDialogs dialogs;
        // The comma expression sets the feed and then returns true, which is OK.
        dialogs.rough.answer = [](RoughValues& v) { return v.feedrate = 432.0, true; };
        dialogs.waterline.answer = [](WaterlineValues& v) { return v.feedrate = 432.0, true; };
        dialogs.pencil.answer = [](PencilValues& v) { return v.feedrate = 432.0, true; };
        ASSERT_TRUE(RunCommandJson(name, UuidArgs(uuid)));
        ASSERT_EQ(AllOps().size(), 2u);
        for (const auto& op : AllOps()) {
            EXPECT_EQ(op->GetUUID(), uuid);
            EXPECT_EQ(op->GetFeedrate().GetMM(), 432.0);
        }
    }
}

// Values are held in millimetres whatever the display, while limits and messages follow the
// display unit. Cases with two bad values fix which complaint comes first.
TEST_F(Toolpath3dCommands, TheChecksRefuseInTheirOrderWithTheDisplayUnitsLimits)
{
    // Builds a fresh valid set for each case, so a message can only come from what that case
    // changes.
    const auto valid = [] {
        RoughValues values;
        values.tool = Mill(3, 6.0);
        values.stepoverPercent = 40;
        values.stepdown = 1;
        values.feedrate = 500;
        values.plungerate = 200;
        values.rpm = 10000;
        values.entryAngle = 3;
        return values;
    };
    // An empty message means the values are accepted.
    struct RoughCase {
        std::function<void(RoughValues&)> change;
        std::wstring message;
    };
    // With speed and step down both 0 the speed is reported, so it is checked first; an endless
    // negative angle with a feed of 0.5 reports the feed, so the angle comes later. NaN must be
    // refused as out of range, although it compares false with both limits. A plunge rate of 0 is
    // valid and -1 is not.
    const RoughCase rough[] = {
        {[](RoughValues& v) { v.tool = Mill(3, 0.0); }, L"No tool selected"},
        {[](RoughValues& v) { v.rpm = 0, v.stepdown = 0; }, L"RPM must be between '100' and '100000'"},
        {[](RoughValues& v) { v.stockToLeave = 25.5; }, L"Stock To Leave must be between '0.000' and '25.000'"},
        {[](RoughValues& v) { v.stepoverPercent = 100.05; }, L"Stepover must be between '1.0' and '100.0'"},
        {[](RoughValues& v) { v.stepdown = 0; }, L"Step Down must be between '0.001' and '50.000'"},
        {[](RoughValues& v) { v.stepdown = 0, v.displayMM = false; },
         L"Step Down must be between '0.0001' and '2.0000'"},
        {[](RoughValues& v) { v.stepdown = std::nan(""); }, L"Step Down must be between '0.001' and '50.000'"},
        {[](RoughValues& v) { v.feedrate = 0.5; }, L"Feedrate must be between '1.000' and '10000.000'"},
        {[](RoughValues& v) { v.plungerate = 0; }, L""},
        {[](RoughValues& v) { v.plungerate = -1; }, L"Plunge Rate must be between '0.000' and '10000.000'"},
        {[](RoughValues& v) { v.plungerate = 2.54, v.displayMM = false; }, L""},
        {[](RoughValues& v) { v.entryAngle = 89, v.stepoverPercent = 100; }, L""},
        // The angle the operation keeps, and no other, even with ramping off.
        {[](RoughValues& v) { v.entryAngle = -40; }, L"Ramp Angle must be between '1.0' and '89.0'"},
        {[](RoughValues& v) { v.entryAngle = std::nan(""), v.ramp = false; },
         L"Ramp Angle must be between '1.0' and '89.0'"},
        {[](RoughValues& v) { v.entryAngle = -HUGE_VAL, v.feedrate = 0.5; },
         L"Feedrate must be between '1.000' and '10000.000'"},
    };
    for (const RoughCase& c : rough) {
        RoughValues values = valid();
        c.change(values);
        const auto problem = CheckRoughValues(values);
        EXPECT_EQ(problem ? problem->message : L"", c.message);
    }

    WaterlineValues waterline;
    waterline.tool = Mill(3, 6.0);
    waterline.feedrate = 500;
    waterline.plungerate = 200;
    waterline.rpm = 10000;
    waterline.angle = 45;
    waterline.displayMM = false;
    struct WaterlineCase {
        double stepdownInch, angle;
        std::wstring message;
    };
    for (const WaterlineCase& c : {WaterlineCase{4.0, 45, L""},
                                   WaterlineCase{4.01, 45, L"Step Down must be between '0.0010' and '4.0000'"},
                                   WaterlineCase{1, 0.1, L""}, WaterlineCase{1, 89.0, L""},
                                   WaterlineCase{1, 0.05, L"Angle must be between '0.1' and '89.0'"},
                                   WaterlineCase{1, 89.05, L"Angle must be between '0.1' and '89.0'"}}) {
        // 4.0 inches is 101.6 mm and must still count as within the limit after conversion; 4.01
        // inches, or 101.854 mm, must not.
        waterline.stepdown = c.stepdownInch * 25.4;
        waterline.angle = c.angle;
        const auto problem = CheckWaterlineValues(waterline);
        EXPECT_EQ(problem ? problem->message : L"", c.message) << c.stepdownInch << " " << c.angle;
    }

    PencilValues pencil;
    pencil.tool = Mill(3, 6.0);
    pencil.rpm = 10000;
    // Both rates are wrong at first and the feed is reported. Once it sits exactly on its lower
    // limit of 1 it passes, and the plunge rate is reported instead.
    pencil.feedrate = 0.5;
    pencil.plungerate = -1;
    EXPECT_EQ(CheckPencilValues(pencil)->message, L"Feedrate must be between '1.000' and '10000.000'");
    pencil.feedrate = 1;
    EXPECT_EQ(CheckPencilValues(pencil)->message, L"Plunge Rate must be between '0.000' and '10000.000'");
}

// Picking a tool takes over the proposal's figures, while settings that do not depend on the tool
// stay as the user left them.
TEST_F(Toolpath3dCommands, APickedToolReplacesTheProposedValuesOnly)
{
    FeedsAndSpeeds proposal;
    // 9.0 mm on a 6 mm tool would be 150 percent and is held at 100.
    proposal.stepover = 9.0;
    proposal.stepdown = 1.5;
    proposal.feedrate = 800;
    proposal.plungerate = 200;
    proposal.rpm = 12345.9;
    RoughValues rough;
    rough.stockToLeave = 0.3;
    rough.entryAngle = 5;
    rough.ramp = true;
    rough.climb = false;
    TakeRoughTool(rough, Mill(4, 6.0), proposal);
    EXPECT_EQ(rough.stepoverPercent, 100.0);
    EXPECT_EQ(rough.rpm, 12345);
    EXPECT_EQ(rough.stepdown, 1.5);
    EXPECT_EQ(rough.stockToLeave, 0.3);
    EXPECT_EQ(rough.entryAngle, 5);
    EXPECT_TRUE(rough.ramp);
    EXPECT_FALSE(rough.climb);
    // 0.03 mm on a 6 mm tool is 0.5 percent and is raised to the least the check allows, 1.
    proposal.stepover = 0.03;
    TakeRoughTool(rough, Mill(4, 6.0), proposal);
    EXPECT_EQ(rough.stepoverPercent, 1.0);

    WaterlineValues waterline;
    waterline.angle = 20;
    waterline.fullRetracts = true;
    TakeWaterlineTool(waterline, Mill(4, 6.0), proposal);
    EXPECT_EQ(waterline.stepdown, 1.5);
    EXPECT_EQ(waterline.angle, 20);
    EXPECT_TRUE(waterline.fullRetracts);

    PencilValues pencil;
    pencil.cutoutOnly = true;
    proposal.feedrate = std::nan("");
    TakePencilTool(pencil, Mill(4, 6.0), proposal);
    EXPECT_EQ(pencil.feedrate, 0.0);  // the feed check refuses it rather than writing NaN
    EXPECT_TRUE(pencil.cutoutOnly);
}

// Unusable stored values must give way to ones that pass the dialog's own check, since otherwise
// the user could not confirm a dialog just opened.
TEST_F(Toolpath3dCommands, HostileStoredDefaultsOpenWithSaneValues)
{
    // A damaged preferences file: zero and non-numeric values, a tool without a diameter.
    json_value stored;
    // 1e999 is too large for a double, so it tests a number that may read as infinite; the strings
    // test values of the wrong type.
    ASSERT_TRUE(stored.Parse(R"({"stepdown": 0, "stepover": -3, "feedrate": "fast", "plungerate": 1e999,
        "rpm": "x", "minAngle": 1e999, "entryAngle": "steep", "stockToLeave": -1,
        "tool": {"diameter": 0, "number": 5}})"));
    for (const char* key : {"roughDefaults", "waterlineFinishDefaults", "pencilFinishDefaults"})
        CBrenvik::GetPrefs().SetModified()[key] = stored;
    ScriptedToolpath3dDialogs dialogs;
    for (const char* name : kCommands)
        ASSERT_TRUE(RunCommandJson(name)) << name;
    EXPECT_FALSE(CheckRoughValues(dialogs.rough.shown.at(0)));
    // The stored tool, number 5, has no diameter, so the default tool 102 takes its place.
    EXPECT_EQ(dialogs.rough.shown.at(0).tool->GetToolNumber(), 102);
    EXPECT_FALSE(CheckWaterlineValues(dialogs.waterline.shown.at(0)));
    EXPECT_FALSE(CheckPencilValues(dialogs.pencil.shown.at(0)));
    for (const auto& op : AllOps()) {
        // The search covers the whole saved text, so a key or name containing "nan" or "inf" would
        // fail here too.
        std::string text;
        op->ToJSON().Write(text);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

// The exception must end inside RunCommandJson as a plain false. If the running state were left
// set, the command could stay blocked, so it is run once more with an answer that works.
TEST_F(Toolpath3dCommands, AnExceptionInTheDialogStillEndsTheCommand)
{
    ScriptedRoughDialog dialog([](RoughValues&) -> bool { throw std::runtime_error("dialog failed"); });
    EXPECT_FALSE(RunCommandJson("roughing_toolpath"));
    EXPECT_FALSE(Running("roughing_toolpath"));
    dialog.answer = [](RoughValues&) { return true; };
    EXPECT_TRUE(RunCommandJson("roughing_toolpath"));
    // Only the second run's operation is there; the failed one added none.
    EXPECT_EQ(AllOps().size(), 1u);
}

TEST_F(Toolpath3dCommands, RenameStoresTheTextAsTypedInEverySetup)
{
    LoadBox(true);
    // No tool is set, as renaming does not need one.
    auto op = std::make_shared<bvOpRough>();
    job().AddMachineOp(op);
    op->MarkCalculated();
    // The name shown before any renaming, which is what an empty answer must bring back.
    const std::wstring displayName = op->GetDescription();
    struct Case {
        std::deque<std::wstring> answers;  // empty: Cancel
        std::wstring offered, expected;
    };
    // The cases build on each other and must keep their order: the second is offered the name the
    // first stored, spaces included, and Cancel keeps it. The third answers with an empty text,
    // which removes the given name.
    const Case cases[] = {
        {{L"  Roughing, 6 mm  "}, displayName, L"  Roughing, 6 mm  "},
        {{}, L"  Roughing, 6 mm  ", L"  Roughing, 6 mm  "},
        {{L""}, L"  Roughing, 6 mm  ", displayName},
    };
    for (const Case& c : cases) {
        platform().textAnswers = c.answers;
        platform().textsAsked.clear();
        // The command returns true even when the prompt is cancelled, unlike the toolpath
        // commands.
        EXPECT_TRUE(RunCommandJson("rename_toolpath", UuidArgs(op->GetUUID())));
        ASSERT_EQ(platform().textsAsked.size(), 1u);
        EXPECT_EQ(platform().textsAsked[0].prompt, L"Enter new toolpath name");
        EXPECT_EQ(platform().textsAsked[0].initial, c.offered);
        for (const auto& each : AllOps())
            EXPECT_EQ(each->GetDescription(), c.expected);
    }
    // A new name changes neither the toolpath, so it stays calculated, nor the defaults for new
    // operations.
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_FALSE(StoredDefaults("roughDefaults").IsDefined());

    // Without a usable UUID there is nothing to rename: the command returns true without asking.
    // An unknown UUID below is reported with an error, where the toolpath commands refuse in
    // silence.
    platform().textsAsked.clear();
    for (const char* args : {"", R"({"UUID": ""})"})
        EXPECT_TRUE(RunCommandJson("rename_toolpath", args));
    EXPECT_TRUE(platform().textsAsked.empty());
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_FALSE(RunCommandJson("rename_toolpath", UuidArgs("no-such-operation")));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Toolpath not found");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_FALSE(Running("rename_toolpath"));
}

}  // namespace
