// The contour and pocket commands run by name with a scripted dialog and a
// scripted path picker: the flow from dialog to picking and back, the running
// flag after every step, and what OK and Cancel leave in the job.

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <stdexcept>

#include <wx/defs.h>

#include "Command.h"
#include "brenvik/ReliefModel.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/ContourPicking.h"
#include "toolpath3d_command_support.h"

namespace {

// Builds a closed path by repeating the first corner as the fifth point, all at a height of 10.
// With size 20 the third point, points[2], is (20, 20, 10).
OpContour Square(const std::string& uuid, float size)
{
    OpContour contour(CPolylinef(Pointf(0, 0, 10), Pointf(size, 0, 10), Pointf(size, size, 10), Pointf(0, size, 10),
                                 Pointf(0, 0, 10)));
    contour.uuid = uuid;
    return contour;
}

// Stands in for the 3-D view's picker: the test ends it.
struct ScriptedPicking {
    // Sets the owner's alive flag for exactly its own lifetime, so a test can see when the command
    // has let go of the picker. The selection is copied from the owner when asked for, which lets
    // a test change it while picking is open.
    struct Picking : ContourPicking {
        explicit Picking(ScriptedPicking& owner) : owner(owner) { owner.alive = true; }
        ~Picking() override { owner.alive = false; }
        void GetSelection(std::vector<OpContour>& out) override { out = owner.selection; }
        ScriptedPicking& owner;
    };
    ScriptedPicking()
    {
        // The lambda captures this, so it must not stay installed after this object is gone; the
        // destructor replaces it with an empty function.
        SetContourPickingMaker([this](const std::vector<OpContour>& current, ContourPickingDone onDone,
                                      double radius) -> std::unique_ptr<ContourPicking> {
            // The request is recorded before the refusal is looked at, so a refused picking also
            // leaves an entry in startedWith and radii.
            startedWith.push_back(current);
            radii.push_back(radius);
            // A null picker plays the case where picking cannot start. The stored callback is not
            // replaced then, and alive stays false.
            if (refuse)
                return nullptr;
            done = std::move(onDone);
            return std::make_unique<Picking>(*this);
        });
    }
    ~ScriptedPicking() { SetContourPickingMaker({}); }
    // Ends the picking as the user would: true for OK, false for Cancel. It needs a live picker.
    // The assertion returns from this helper alone, so the calling test runs on after a failure
    // here.
    void End(bool ok)
    {
        ASSERT_TRUE(alive);
        // The callback may lead to another picking, and its maker assigns done. Calling a copy
        // keeps the running function intact if that happens during the call.
        auto call = done;
        call(ok);
        // Pending events run before returning, because the callers check straight away what the
        // reopened dialog showed and whether the command is still running.
        PumpUntilIdle();
    }

    std::vector<OpContour> selection;
    // One entry for each request to the maker, holding the paths the command handed over as
    // already chosen.
    std::vector<std::vector<OpContour>> startedWith;
    std::vector<double> radii;
    ContourPickingDone done;
    bool alive = false;
    bool refuse = false;
};

// Answers the dialog from a queue of end codes, each with a change to the values.
struct ScriptedContourDialog {
    // The change defaults to doing nothing, so {wxID_OK} alone is a full answer. wxID_MORE is the
    // code that leads from the dialog to path picking.
    struct Answer {
        int code;
        std::function<void(ContourValues&)> change = [](ContourValues&) {};
    };
    ScriptedContourDialog()
    {
        SetContourDialogScript([this](ContourValues& values) {
            // The values are copied before the answer changes them, so shown tells what the dialog
            // opened with and not what it was left with.
            shown.push_back(values);
            // An opening nobody queued an answer for is cancelled, which ends the flow, and still
            // counts in shown. The cast gives both returns the type int, as a lambda with a
            // deduced return type requires.
            if (answers.empty())
                return static_cast<int>(wxID_CANCEL);
            // The answer leaves the queue before its change runs. A change that throws has
            // therefore still used up its answer, which the failing-dialog cases rely on when they
            // expect an empty queue.
            Answer answer = answers.front();
            answers.pop_front();
            answer.change(values);
            return answer.code;
        });
    }
    ~ScriptedContourDialog() { SetContourDialogScript({}); }
    std::deque<Answer> answers;
    std::vector<ContourValues> shown;
};

std::shared_ptr<CTool> Mill(double diameterMM)
{
    // The builder takes inches, hence the division: 6.0 mm is passed as about 0.236. The 8 is the
    // tool number that the pocket test looks for later.
    return MakeEndMill(8, diameterMM / 25.4, 0.5, 0.25, 2.0, 2);
}

// Values without a tool are refused by CheckContourValues, so the flows meant to end in an added
// operation set one in their first answer.
void GiveTool(ContourValues& values) { values.tool = Mill(6.0); }

class ContourPocketCommands : public OperationCommandTest {
protected:
    // Asks the contour command for both kinds, because a pocket run also raises the flag there;
    // the pocket command's own flag stays down.
    static bool Running() { return CBrenvik::GetInstance().FindCommand("toolpath_contour")->IsRunning(); }
    static CCMDToolpathContour2& Contour()
    {
        // The cast is unchecked and holds only as long as this name is registered with a command
        // of this class.
        return static_cast<CCMDToolpathContour2&>(*CBrenvik::GetInstance().FindCommand("toolpath_contour"));
    }
    void TearDown() override
    {
        // Ends a picking that a failed test may have left open. It has to happen here, while the
        // scripted picker still exists, because a Picking writes to its owner when destroyed.
        Contour().OnAppClosing();
        OperationCommandTest::TearDown();
    }

    // Both scripts are members, so they are in place before SetUp runs and are removed after
    // TearDown.
    ScriptedContourDialog dialog;
    ScriptedPicking picking;
};

TEST_F(ContourPocketCommands, APocketGoesFromDialogToPickingAndBackToOk)
{
    // Two openings are planned: the first sets the tool and asks for paths, the second accepts.
    dialog.answers = {{wxID_MORE, GiveTool}, {wxID_OK}};
    picking.selection = {Square("edge-1", 20), Square("edge-2", 10)};
    EXPECT_TRUE(RunCommandJson("toolpath_pocket", "{}"));
    EXPECT_TRUE(Running());
    // The pocket command hands the work over, so its own flag stays down while the contour
    // command's is up.
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("toolpath_pocket")->IsRunning());
    EXPECT_TRUE(picking.alive);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].isPocket);
    EXPECT_EQ(dialog.shown[0].polylineCount, 0);

    // While picking every other command is refused.
    ScriptedDialog<RoughValues, SetDialogScript<RoughValues>> rough;
    // The refused requests must not reach a dialog either: the roughing script would have recorded
    // an opening, and the contour dialog's count has to stay at one.
    EXPECT_FALSE(RunCommandJson("toolpath_contour"));
    EXPECT_FALSE(RunCommandJson("roughing_toolpath"));
    EXPECT_TRUE(rough.shown.empty());
    EXPECT_EQ(dialog.shown.size(), 1u);

    // Ending the picking reopens the dialog, which takes the queued OK at once. When this returns
    // the whole flow is over and the operation is in the job.
    picking.End(true);
    EXPECT_FALSE(picking.alive);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_EQ(dialog.shown[1].polylineCount, 2);
    EXPECT_FALSE(Running());
    ASSERT_EQ(AllOps().size(), 1u);
    auto pocket = std::dynamic_pointer_cast<bvOpPocket>(AllOps()[0]);
    ASSERT_TRUE(pocket);
    ASSERT_EQ(pocket->GetContours().size(), 2u);
    EXPECT_EQ(pocket->GetContours()[0].uuid, "edge-1");
    // OK also stores the values as defaults under the pocket's own key; the second run below
    // starts from them.
    EXPECT_TRUE(StoredDefaults("pocketDefaults").IsObject());

    // The next new pocket starts with this one's tool and values, but with no
    // paths: those were picked on this drawing, which may no longer be open.
    dialog.answers = {{wxID_MORE}};
    EXPECT_TRUE(RunCommandJson("toolpath_pocket"));
    EXPECT_EQ(dialog.shown.back().polylineCount, 0);
    EXPECT_EQ(dialog.shown.back().tool->GetToolNumber(), 8);
    // Calling back() on an empty vector is undefined, so the test stops here if no picking was
    // recorded.
    ASSERT_FALSE(picking.startedWith.empty());
    EXPECT_TRUE(picking.startedWith.back().empty()) << "the picker opens with nothing picked";
    // The selection and the final answer are set while the picker is already open. That works
    // because both are read only once End runs.
    picking.selection = {Square("edge-3", 5)};
    dialog.answers = {{wxID_OK}};
    picking.End(true);
    ASSERT_EQ(AllOps().size(), 2u);
    auto second = std::dynamic_pointer_cast<bvOpPocket>(AllOps()[1]);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->GetContours().size(), 1u);
    EXPECT_EQ(second->GetContours()[0].uuid, "edge-3");
    EXPECT_FALSE(Running());
}

TEST_F(ContourPocketCommands, EveryEndOfTheFlowClearsTheRunningFlag)
{
    // One action and the state of the running flag expected right after it.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool runningAfter;
    };
    // The answers are a deque so that they can be assigned to the dialog script as they are.
    // opsAfter is the number of operations the job holds at the end.
    struct Case {
        const char* name;
        std::deque<ScriptedContourDialog::Answer> answers;
        std::vector<Step> steps;
        std::size_t opsAfter;
    };
    // Wraps a command name into an action for a step. The command's result is dropped, since the
    // cases are judged by the flag, the picker and the job.
    auto run = [](const char* command) { return [command] { RunCommandJson(command, "{}"); }; };
    // The flag stays up just as long as a picker is open. In "picking twice" the first picker's OK
    // reopens the dialog, whose second answer asks for paths again, so the flag is still up; the
    // second picker's OK meets the queued wxID_OK and the flag drops with one operation added.
    const Case cases[] = {
        {"cancel at once", {{wxID_CANCEL}}, {{"run", run("toolpath_contour"), false}}, 0},
        {"picker cancelled then dialog cancelled",
         {{wxID_MORE}, {wxID_CANCEL}},
         {{"run", run("toolpath_contour"), true}, {"picker cancel", [&] { picking.End(false); }, false}},
         0},
        {"picking then OK",
         {{wxID_MORE, GiveTool}, {wxID_OK}},
         {{"run", run("toolpath_contour"), true}, {"picker ok", [&] { picking.End(true); }, false}},
         1},
        {"picking twice",
         {{wxID_MORE, GiveTool}, {wxID_MORE}, {wxID_OK}},
         {{"run", run("toolpath_pocket"), true},
          {"picker ok", [&] { picking.End(true); }, true},
          {"picker ok", [&] { picking.End(true); }, false}},
         1},
        {"window closes while picking",
         {{wxID_MORE, GiveTool}},
         {{"run", run("toolpath_contour"), true}, {"closing", [&] { Contour().OnAppClosing(); }, false}},
         0},
        {"the picker cannot start",
         {{wxID_MORE, GiveTool}},
         {{"refuse", [&] { picking.refuse = true; }, false}, {"run", run("toolpath_contour"), false}},
         0},
        {"the dialog fails after the picking",
         {{wxID_MORE, GiveTool}, {wxID_OK, [](ContourValues&) { throw std::runtime_error("broken dialog"); }}},
         {{"run", run("toolpath_contour"), true}, {"picker ok", [&] { picking.End(true); }, false}},
         0},
        {"the dialog fails at once",
         {{wxID_OK, [](ContourValues&) { throw std::runtime_error("broken dialog"); }}},
         {{"run", run("toolpath_pocket"), false}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Operations, stored defaults and the refusal are reset for each case, because the cases
        // share one fixture and an earlier one would otherwise change the next one's start.
        job().ClearMachineOps();
        ForgetDefaults();
        picking.refuse = false;
        picking.selection = {Square("edge-1", 20)};
        dialog.answers = c.answers;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act();
            EXPECT_EQ(Running(), step.runningAfter);
        }
        // The picker has to be released on each of these ways out, including closing the window
        // and an exception from the dialog.
        EXPECT_FALSE(picking.alive);
        // An empty queue shows that the dialog opened at least as often as the case planned.
        EXPECT_TRUE(dialog.answers.empty());
        EXPECT_EQ(AllOps().size(), c.opsAfter);
        // The command takes the next request.
        dialog.answers = {{wxID_CANCEL}};
        // The result is true although the dialog is cancelled: it tells that the request was
        // accepted, not that an operation was made.
        EXPECT_TRUE(RunCommandJson("toolpath_contour"));
        EXPECT_FALSE(Running());
    }
}

TEST_F(ContourPocketCommands, CancelInThePickerKeepsTheEarlierPaths)
{
    // A first picking gives the paths; the second is cancelled.
    dialog.answers = {{wxID_MORE, GiveTool}, {wxID_MORE}, {wxID_OK}};
    picking.selection = {Square("before", 20)};
    EXPECT_TRUE(RunCommandJson("toolpath_contour"));
    picking.End(true);
    // This is what the second picker would hand over if asked. Since it is cancelled, neither path
    // may reach the dialog or the operation.
    picking.selection = {Square("toggled-1", 5), Square("toggled-2", 6)};
    // The second picking began inside the End call above, when the reopened dialog took its second
    // wxID_MORE.
    ASSERT_EQ(picking.startedWith.size(), 2u);
    ASSERT_EQ(picking.startedWith[1].size(), 1u);
    EXPECT_EQ(picking.startedWith[1][0].uuid, "before");
    picking.End(false);
    ASSERT_EQ(dialog.shown.size(), 3u);
    // One path, the earlier one, and not the two toggled in the cancelled picker.
    EXPECT_EQ(dialog.shown[2].polylineCount, 1);
    // at() throws if the job is empty, which fails the test instead of reading past the end.
    auto contour = std::dynamic_pointer_cast<bvOpContour>(AllOps().at(0));
    ASSERT_TRUE(contour);
    ASSERT_EQ(contour->GetContours().size(), 1u);
    EXPECT_EQ(contour->GetContours()[0].uuid, "before");
}

TEST_F(ContourPocketCommands, AnEditKeepsItsKindsFormAndIsNotAddedTwice)
{
    auto pocket = std::make_shared<bvOpPocket>();
    pocket->SetTool(Mill(6.0));
    pocket->SetStepover(Dimension::FromMM(0.3));  // 5 %
    pocket->AddContour(Square("edge-1", 20));
    job().AddMachineOp(pocket);
    dialog.answers = {{wxID_OK}};
    // The pocket is opened through the contour command on purpose: the form follows the kind of
    // the stored operation and not the name of the command.
    EXPECT_TRUE(RunCommandJson("toolpath_contour", UuidArgs(pocket->GetUUID())));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].isPocket);
    // The form shows the stepover as a percentage of the tool diameter: 0.3 / 6.0 is 5 %. OK turns
    // it back into a length, which must come out as 0.3 mm again.
    EXPECT_NEAR(dialog.shown[0].stepoverPercent, 5.0, 1e-9);
    EXPECT_NEAR(pocket->GetStepover().GetMM(), 0.3, 1e-9);
    EXPECT_EQ(AllOps().size(), 1u);
    EXPECT_FALSE(Running());

    // Taken after the accepted edit, so the comparison covers the cancelled one alone.
    const DocumentSnapshot before = TakeSnapshot(doc());
    // The feedrate is changed before Cancel, so an unchanged document shows that the dialog works
    // on a copy of the values.
    dialog.answers = {{wxID_CANCEL, [](ContourValues& values) { values.feedrate = 5; }}};
    EXPECT_TRUE(RunCommandJson("toolpath_pocket", UuidArgs(pocket->GetUUID())));
    EXPECT_EQ(TakeSnapshot(doc()), before);

    for (const std::string& uuid : {std::string("no-such-operation")}) {
        EXPECT_FALSE(RunCommandJson("toolpath_contour", UuidArgs(uuid)));
        EXPECT_FALSE(Running());
    }
    // Neither the edits nor the unknown identifier brought up a message.
    EXPECT_TRUE(platform().shown.empty());
}

TEST_F(ContourPocketCommands, OnlyAPolygonModelIsAccepted)
{
    for (const bool relief : {false, true}) {
        SCOPED_TRACE(relief ? "relief" : "no model");
        // The explicit conversion to the base pointer gives both branches of the conditional a
        // common type with nullptr.
        doc().SetGeometry(relief ? std::shared_ptr<CGeometry>(std::make_shared<bvReliefModel>()) : nullptr);
        // Cleared for each geometry, so the two messages expected below are one from each command.
        platform().shown.clear();
        for (const char* name : {"toolpath_contour", "toolpath_pocket"}) {
            EXPECT_FALSE(RunCommandJson(name));
            EXPECT_FALSE(Running());
        }
        ASSERT_EQ(platform().shown.size(), 2u);
        EXPECT_EQ(platform().shown[0].message, L"Contour toolpaths require a polygon geometry");
        EXPECT_EQ(platform().shown[0].title, L"Error");
    }
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(AllOps().empty());
}

TEST_F(ContourPocketCommands, ThePickRadiusFollowsTheOperationsTool)
{
    struct Case {
        std::shared_ptr<CTool> tool;
        double radius;
    };
    EXPECT_EQ(ContourPickRadius(nullptr), 3.0);
    // The radius is half the tool diameter: 6.0 gives 3.0 and 0.05 gives 0.025. For 0.03 the half
    // would be 0.015, which counts as too small, and 1.0 is used.
    const Case cases[] = {{Mill(6.0), 3.0}, {Mill(0.03), 1.0}, {Mill(0.05), 0.025}};
    for (const Case& c : cases) {
        auto stored = std::make_shared<bvOpContour>();
        stored->SetTool(c.tool);
        // The tool reaches the command through the stored defaults, so it passes through JSON
        // first; the comparison below allows for rounding.
        CBrenvik::GetPrefs().SetModified()["contourDefaults"] = stored->ToJSON();
        // The dialog swaps in a 20 mm mill before picking, whose half would be 10. The expected
        // radius still comes from the tool the operation started with.
        dialog.answers = {{wxID_MORE, [](ContourValues& values) { values.tool = Mill(20.0); }}, {wxID_CANCEL}};
        EXPECT_TRUE(RunCommandJson("toolpath_contour"));
        // The reopened dialog is cancelled, so no operation is added before the next case.
        picking.End(true);
        ASSERT_FALSE(picking.radii.empty());
        EXPECT_NEAR(picking.radii.back(), c.radius, 1e-6);
    }
}

TEST_F(ContourPocketCommands, ChecksComeInTheirOrderAndTheContourFormIgnoresTheStepover)
{
    // Several values are wrong from the start and are put right one by one, so each check shows up
    // in turn. Each step must leave something wrong, because the result is read without asking
    // whether there is one.
    ContourValues v;
    v.feedrate = 500;
    v.plungerate = 100;
    v.rpm = 99;
    v.stepdown = 0;
    v.stepoverPercent = 0;
    v.isPocket = true;
    EXPECT_EQ(CheckContourValues(v)->message, L"No tool selected");
    // A tool with no diameter counts as no tool.
    v.tool = Mill(0.0);
    EXPECT_EQ(CheckContourValues(v)->message, L"No tool selected");
    v.tool = Mill(6.0);
    EXPECT_EQ(CheckContourValues(v)->message, L"No polylines selected");
    v.polylineCount = 1;
    EXPECT_EQ(CheckContourValues(v)->message, L"RPM must be between '100' and '100000'");
    v.rpm = 1000;
    EXPECT_EQ(CheckContourValues(v)->message, L"Stepover must be between '1.0' and '100.0'");
    // The stepover is still 0, but as a contour the same values pass that check and reach the step
    // down.
    v.isPocket = false;
    EXPECT_EQ(CheckContourValues(v)->message, L"Step Down must be between '0.001' and '50.000'");
    v.stepdown = 0.01;
    v.plungerate = -1;
    EXPECT_EQ(CheckContourValues(v)->message, L"Plunge Rate must be between '0.000' and '10000.000'");
    v.displayMM = false;
    v.plungerate = 500;
    // Values are held in millimetres whatever the display unit. This is 1.27 mm, or 0.05 inch, and
    // so lies below the inch limit of 0.1 that the message names.
    v.feedrate = 0.05 * 25.4;
    EXPECT_EQ(CheckContourValues(v)->message, L"Feedrate must be between '0.1000' and '1000.0000'");
    EXPECT_EQ(PolylinesSelectedText(3), L"3 Polylines Selected");
}

TEST_F(ContourPocketCommands, HostileStoredDefaultsOpenWithSaneValues)
{
    json_value stored;
    // Covers a zero, a number beyond the range of a double, text where numbers belong, and a tool
    // without a diameter.
    ASSERT_TRUE(stored.Parse(R"({"stepdown": 0, "stepover": 1e999, "feedrate": "fast", "rpm": "x",
        "tool": {"diameter": 0}})"));
    CBrenvik::GetPrefs().SetModified()["pocketDefaults"] = stored;
    dialog.answers = {{wxID_CANCEL}};
    EXPECT_TRUE(RunCommandJson("toolpath_pocket"));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const ContourValues& shown = dialog.shown[0];
    EXPECT_EQ(shown.polylineCount, 0);
    // The stored step down of 0 must not reach the form.
    EXPECT_GE(shown.stepdown, 0.01);
    for (double value : {shown.stepdown, shown.feedrate, shown.plungerate, shown.stepoverPercent})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_FALSE(Running());

    // Paths a damaged file spoiled are left out of the working list.
    std::vector<OpContour> contours = {Square("good", 5), Square("nan", 5), Square("short", 5)};
    // One infinite coordinate among five points is enough to make a path unusable.
    contours[1].path.points[2].x = std::numeric_limits<float>::infinity();
    // A single point is no path.
    contours[2].path.points.resize(1);
    DropUnusableContours(contours);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].uuid, "good");
}

}  // namespace
