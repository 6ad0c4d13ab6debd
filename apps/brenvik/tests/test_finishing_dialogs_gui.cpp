// The 3-D and parallel finishing dialogs on a real display: fields typed by
// name, a refused value answered, the tool button answered in the real picker,
// OK, and what reaches the job; a damaged resource is refused in words.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ToolPicker.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "damaged_resource.h"
#include "hostile_numbers.h"
#include "typed_number_oracle.h"
#include "dialog_driver.h"
#include "dlgPickTool2.h"
#include "dialog_screenshot.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "ui_actions.h"

namespace {

// Finds a control by its name in the dialog resource. The result is null when the dialog has no
// window of that name, which Type checks before using it.
wxTextCtrl* Text(wxDialog* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }

// ChangeValue replaces the text without sending a text event, so handlers for typing don't run. A
// failed ASSERT leaves just this helper; the caller's handler goes on and still reaches its
// closing button.
void Type(wxDialog* dialog, const char* name, const std::string& text)
{
    wxTextCtrl* field = Text(dialog, name);
    ASSERT_NE(field, nullptr) << name;
    field->ChangeValue(text);
}

// The named field must exist in the dialog, because the pointer is used without a check. The text
// comes back as UTF-8, so tests compare it with plain string literals.
std::string TextOf(wxDialog* dialog, const char* name) { return Text(dialog, name)->GetValue().utf8_string(); }

// Each test stores a handler in the recorder's drive member, then runs a command. The handler is
// called with the dialog the command opens and must close it, or the command would not return.
class FinishingDialogsGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
        // Another test may have taken the picker away.
        InstallToolPickerDialog();
        // The picker lists the document's tools, so the row numbers in the tests hold only when
        // the library starts out empty.
        Library() = CToolLibrary();
    }
    void TearDown() override
    {
        // The recorder is shared between tests, while the handlers capture locals of a test body
        // by reference. None may be left to run once that body has ended.
        ModalRecorder::Get().Reset();
        Library() = CToolLibrary();
        OperationCommandTest::TearDown();
    }

    // Returns a reference into the document, so assigning a new CToolLibrary to it replaces the
    // document's own library.
    static CToolLibrary& Library() { return doc().GetToolLibrary(); }
};

// A 6 mm tool with its own cutting data, so the proposal is known exactly:
// stepover 1.5 mm is 25 % of the diameter.
std::shared_ptr<CTool> ToolWithOwnData(int number)
{
    auto tool = std::make_shared<CTool>();
    // The diameter and lengths below are bare numbers in this unit, while the rates, stepover and
    // depth carry their unit in a Dimension.
    tool->SetUnits(Dimension::kMM);
    tool->SetToolNumber(number);
    tool->SetDiameter(6);
    tool->SetFluteLength(20);
    tool->SetShaftDiameter(6);
    tool->SetOverallLength(50);
    // With automatic parameters off, the proposal is made of the five values set below, and the
    // tests can expect them to the digit.
    tool->SetAutomaticParameters(false);
    tool->SetFeedrate(Dimension::FromMM(900));
    tool->SetPlungerate(Dimension::FromMM(300));
    tool->SetRPM(16000);
    tool->SetStepover(Dimension::FromMM(1.5));
    // This comes back as the stepdown "0.500" in the test that picks the same tool again.
    tool->SetDepthPerPass(Dimension::FromMM(0.5));
    return tool;
}

// One opening of the dialog covers both outcomes: the first OK is refused and leaves the dialog
// open, and the second, after a corrected feed, closes it and creates the operation.
TEST_F(FinishingDialogsGui, FinishDialogRefusesAFeedThenStoresTheTypedValues)
{
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        // The unit has to be chosen before the command runs, since the dialog shows, reads and
        // reports its values in it.
        prefs.SetBool("DisplayMM", mm);
        // Operations and messages left from the millimetre pass would break the counts of one
        // expected in the inch pass.
        job().ClearMachineOps();
        platform().shown.clear();
        std::wstring refusedSelection;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            if (!mm)
                KeepDialogScreenshot(dialog, "finish_3d_dialog_inches");
            // 0.01 lies below the minimum in both units, 1.000 mm and 0.1000 in, so the same text
            // is refused in either pass.
            Type(dialog, "idFeedrate", "0.01");
            Type(dialog, "idPlungeRate", mm ? "250" : "10");
            Type(dialog, "idAngle", "30");
            PressButton(dialog, wxID_OK);
            // After a refusal the offending text is left selected, ready to be typed over. It has
            // to be read here, before the next Type replaces it.
            refusedSelection = Text(dialog, "idFeedrate")->GetStringSelection().ToStdWstring();
            Type(dialog, "idFeedrate", mm ? "600" : "24");
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("finishing3d_toolpath"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, mm ? L"Feedrate must be between '1.000' and '10000.000'"
                                                  : L"Feedrate must be between '0.1000' and '1000.0000'");
        EXPECT_EQ(refusedSelection, L"0.01");
        ASSERT_EQ(AllOps().size(), 1u);
        auto op = std::dynamic_pointer_cast<bvOpFinish>(AllOps()[0]);
        ASSERT_TRUE(op);
        // The operation keeps lengths independent of the display unit: 24 typed in inches is 24 *
        // 25.4 = 609.6 mm, and a plunge rate of 10 is 254 mm.
        EXPECT_NEAR(op->GetFeedrate().GetMM(), mm ? 600.0 : 24 * 25.4, 1e-9);
        EXPECT_NEAR(op->GetPlungeRate().GetMM(), mm ? 250.0 : 10 * 25.4, 1e-9);
        EXPECT_EQ(op->GetMaxAngle(), 30.0);
        // Starts at a value other than 30, so a lookup that delivers nothing fails the comparison.
        double stored = 0;
        // An accepted dialog also writes its values to the stored defaults, not just to the
        // operation.
        StoredDefaults("compositeFinishDefaults").Get("maxAngle").GetDouble(stored);
        EXPECT_EQ(stored, 30.0);
    }
}

TEST_F(FinishingDialogsGui, CancelOfTheRealFinishDialogChangesNothing)
{
    auto op = std::make_shared<bvOpFinish>();
    op->SetDirection(2);
    job().AddMachineOp(op);
    // Done before the snapshot is taken, so that the comparison starts from an operation already
    // marked as calculated.
    op->MarkCalculated();
    const DocumentSnapshot before = TakeSnapshot(doc());
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        // 777 would be an acceptable feed, so it is Cancel, and not a range check, that keeps it
        // out of the operation.
        Type(dialog, "idFeedrate", "777");
        PressButton(dialog, wxID_CANCEL);
    };
    // Passing a UUID makes the command edit that operation instead of adding one. It returns false
    // when the dialog is cancelled.
    EXPECT_FALSE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(TakeSnapshot(doc()), before);
}

TEST_F(FinishingDialogsGui, ParallelDialogEnablesTheAngleWithItsCheckBox)
{
    prefs.SetBool("DisplayMM", false);
    // Both flags start opposite to the expected values, so the checks fail if the handler did not
    // run.
    bool enabledBefore = true, enabledAfter = false;
    std::string angleShown;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        KeepDialogScreenshot(dialog, "parallel_finish_dialog_inches");
        wxTextCtrl* angle = Text(dialog, "idAngle");
        enabledBefore = angle->IsEnabled();
        angleShown = angle->GetValue().utf8_string();
        auto* box = XRCCTRL(*dialog, "idEnableAngle", wxCheckBox);
        box->SetValue(true);
        // SetValue changes the box without sending an event. The click is therefore imitated by
        // building the event and passing it to the box's handler, which is what enables the angle
        // field.
        wxCommandEvent toggled(wxEVT_CHECKBOX, box->GetId());
        toggled.SetInt(1);
        toggled.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(toggled);
        enabledAfter = angle->IsEnabled();
        PressButton(dialog, wxID_OK);  // -1 is refused while the limit is on
        angle->ChangeValue("40");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("parallel_finish_toolpath"));
    EXPECT_FALSE(enabledBefore);
    // A new operation carries -1 as its angle. It is shown in the disabled field and lies outside
    // the range that applies once the limit is on.
    EXPECT_EQ(angleShown, "-1.000");
    EXPECT_TRUE(enabledAfter);
    // One message for two presses of OK: -1 is refused, then 40 is inside 0.1 to 89.0 and closes
    // the dialog.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Angle must be between '0.1' and '89.0'");
    auto op = std::dynamic_pointer_cast<bvOpParallelFinish>(AllOps().at(0));
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->GetLimitSurfaceAngle());
    EXPECT_EQ(op->GetMaxAngle(), 40.0);
}

// The angle is kept by the operation while its limit is off: each hostile text
// typed into it then is stored as a finite angle, or refused naming the field
// and its range with the dialog kept open.
TEST_F(FinishingDialogsGui, ParallelDialogRefusesAnAngleThatIsNoNumberWhileTheLimitIsOff)
{
    for (const HostileNumber& h : HostileNumbers()) {
        SCOPED_TRACE(h.label);
        job().ClearMachineOps();
        platform().shown.clear();
        // Each starts at the value its check would reject or that a refusal must set, so the
        // handler has to run for the expectations to mean anything.
        bool stayed = false, limited = true;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            limited = XRCCTRL(*dialog, "idEnableAngle", wxCheckBox)->GetValue();
            Type(dialog, "idAngle", h.text);
            PressButton(dialog, wxID_OK);
            // OK ends the modal loop when the text is accepted, so a dialog that is still modal
            // has refused it. Cancel is then needed to let the command return.
            stayed = dialog->IsModal();
            if (stayed)
                PressButton(dialog, wxID_CANCEL);
        };
        const bool added = RunCommandJson("parallel_finish_toolpath");
        EXPECT_FALSE(limited);
        // NoTypedNumber decides independently of the dialog whether the text counts as a number.
        // The dialog must agree for every entry.
        EXPECT_EQ(stayed, NoTypedNumber(h.text));
        EXPECT_EQ(added, !stayed);
        if (stayed) {
            ASSERT_EQ(platform().shown.size(), 1u);
            EXPECT_EQ(platform().shown[0].message, L"Angle must be between '0.1' and '89.0'");
            EXPECT_TRUE(AllOps().empty());
            continue;
        }
        ASSERT_EQ(AllOps().size(), 1u);
        auto op = std::dynamic_pointer_cast<bvOpParallelFinish>(AllOps()[0]);
        ASSERT_TRUE(op);
        EXPECT_FALSE(op->GetLimitSurfaceAngle());
        // Only finiteness is asked for, not the range: with the limit off an angle outside 0.1 to
        // 89.0, such as the default -1, may be stored.
        EXPECT_TRUE(std::isfinite(op->GetMaxAngle()));
    }
}

TEST_F(FinishingDialogsGui, TheToolButtonTakesThePickedToolsProposalAndKeepsTheRest)
{
    // Both dialogs' tool buttons use the finishing proposal; each keeps its own
    // switch of the top of the stock as the user set it.
    struct Case {
        const char* command;
        const char* topOfStock;
        // The stepover and the top-of-stock switch are read through the concrete operation class.
        // The reference casts throw std::bad_cast if the command created an operation of another
        // type.
        std::function<double(CMachineOp&)> stepoverMM;
        std::function<bool(CMachineOp&)> dontMachineTop;
    };
    const Case cases[] = {
        {"finishing3d_toolpath", "idTopOfStock",
         [](CMachineOp& op) { return dynamic_cast<bvOpFinish&>(op).GetStepover().GetMM(); },
         [](CMachineOp& op) { return dynamic_cast<bvOpFinish&>(op).GetDontMachineTop(); }},
        {"parallel_finish_toolpath", "idDontMachineTop",
         [](CMachineOp& op) { return dynamic_cast<bvOpParallelFinish&>(op).GetStepover().GetMM(); },
         [](CMachineOp& op) { return dynamic_cast<bvOpParallelFinish&>(op).GetDontMachineTop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        job().ClearMachineOps();
        Library() = CToolLibrary();
        Library().AddTool(ToolWithOwnData(5));
        Library().AddTool(ToolWithOwnData(7));
        // Index 1 is the second tool added, number 7. Both tools have the same cutting data, so
        // the number is what tells them apart later.
        const std::shared_ptr<CTool> picked = Library().GetTool(1);
        // -2 can be neither a row nor the usual -1 for no selection, so an unset value stands out.
        int pickerShown = 0, initialRow = -2, rowsOffered = 0;
        std::string feed, plunge, rpm, stepover, toolText, angle;
        bool topKept = false;
        // This handler runs twice, nested: first for the finishing dialog, then for the picker
        // that opens inside PressButton on the tool button. The cast tells the two apart, and the
        // picker's branch returns early.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
                ++pickerShown;
                initialRow = picker->GetSelectedRow();
                rowsOffered = FindChildOf<wxListCtrl>(picker)->GetItemCount();
                picker->SelectRow(1);
                PressButton(picker, wxID_OK);
                return;
            }
            // Differs from the tool's 900, so the later "900.0" shows that the proposal replaced a
            // typed value.
            Type(dialog, "idFeedrate", "1234");
            XRCCTRL(*dialog, c.topOfStock, wxCheckBox)->SetValue(true);
            angle = TextOf(dialog, "idAngle");
            PressButton(dialog, XRCID("idToolButton"));
            // The picker has closed by now, so these fields hold what the dialog took from the
            // picked tool.
            feed = TextOf(dialog, "idFeedrate");
            plunge = TextOf(dialog, "idPlungeRate");
            rpm = TextOf(dialog, "idRPM");
            stepover = TextOf(dialog, "idStepover");
            toolText = XRCCTRL(*dialog, "idToolText", wxStaticText)->GetLabel().utf8_string();
            topKept = XRCCTRL(*dialog, c.topOfStock, wxCheckBox)->GetValue();
            EXPECT_EQ(TextOf(dialog, "idAngle"), angle) << "the angle is not the proposal's";
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson(c.command));
        EXPECT_EQ(pickerShown, 1);
        // The new operation's default tool is offered as an extra row and starts selected.
        EXPECT_EQ(rowsOffered, 3);
        EXPECT_EQ(initialRow, 2);
        EXPECT_EQ(feed, "900.0");
        EXPECT_EQ(plunge, "300.0");
        EXPECT_EQ(rpm, "16000");
        // The field shows the stepover as a percentage of the diameter: 1.5 mm of 6 mm is 25.0.
        EXPECT_EQ(stepover, "25.0");
        EXPECT_EQ(toolText, wxString(picked->GetLabel()).utf8_string());
        EXPECT_TRUE(topKept);
        EXPECT_TRUE(platform().shown.empty());

        ASSERT_EQ(AllOps().size(), 1u);
        CMachineOp& op = *AllOps()[0];
        ASSERT_TRUE(op.GetTool());
        EXPECT_EQ(op.GetTool()->GetToolNumber(), 7);
        EXPECT_EQ(op.GetFeedrate().GetMM(), 900.0);
        EXPECT_EQ(op.GetPlungeRate().GetMM(), 300.0);
        EXPECT_EQ(op.GetRPM(), 16000);
        // Compared with a tolerance because the length is worked out from the percentage: 25 % of
        // 6 mm is 1.5 mm. The rates above are compared exactly.
        EXPECT_NEAR(c.stepoverMM(op), 1.5, 1e-9);
        EXPECT_TRUE(c.dontMachineTop(op));
    }
}

// Text that is no number, in a field the picked tool proposes nothing for,
// stays as typed through the tool button and is refused by OK naming the
// field: never "nan", nor a number nobody typed.
TEST_F(FinishingDialogsGui, TheToolButtonKeepsTextThatIsNoNumberForOkToRefuse)
{
    Library().AddTool(ToolWithOwnData(5));
    // "3/4" and "1,500" begin with digits, so a lenient parser would take 3 or 1 from them. "nan"
    // is accepted by the standard string conversions, and the empty text has nothing to read.
    for (const char* typed : {"3/4", "1,500", "nan", ""}) {
        SCOPED_TRACE(typed);
        job().ClearMachineOps();
        platform().shown.clear();
        std::string afterPick;
        bool stayed = false;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
                picker->SelectRow(0);
                PressButton(picker, wxID_OK);
                return;
            }
            Type(dialog, "idAngle", typed);
            PressButton(dialog, XRCID("idToolButton"));
            // Read between the tool button and OK, to show that applying the proposal did not
            // rewrite the text.
            afterPick = TextOf(dialog, "idAngle");
            PressButton(dialog, wxID_OK);
            stayed = dialog->IsModal();
            if (stayed)
                PressButton(dialog, wxID_CANCEL);
        };
        RunCommandJson("finishing3d_toolpath");
        EXPECT_EQ(afterPick, typed);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(platform().shown.size(), 1u);
        // This dialog calls the field Threshold Angle and starts its range at 1.0, unlike the
        // parallel dialog's Angle from 0.1.
        EXPECT_EQ(platform().shown[0].message, L"Threshold Angle must be between '1.0' and '89.0'");
        EXPECT_TRUE(AllOps().empty());
    }
}

TEST_F(FinishingDialogsGui, PickingTheSameToolAgainOnAnEditReappliesItsProposal)
{
    auto op = std::make_shared<bvOpFinish>();
    Library().AddTool(ToolWithOwnData(7));
    op->SetTool(Library().GetTool(0));
    // Feed and stepdown are set apart from the tool's own 900 and 0.5, so it shows whether the
    // operation's values or the proposal are in the fields.
    op->SetFeedrate(Dimension::FromMM(500));
    op->SetStepdown(Dimension::FromMM(2));
    job().AddMachineOp(op);
    std::string feedShown, feedAfter, stepdownAfter;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        if (auto* picker = dynamic_cast<CdlgPickTool2*>(dialog)) {
            EXPECT_EQ(picker->GetSelectedRow(), 0) << "the operation's own tool";
            // OK without choosing a row accepts the operation's own tool again, and that is enough
            // to bring its proposal back.
            PressButton(picker, wxID_OK);
            return;
        }
        feedShown = TextOf(dialog, "idFeedrate");
        // The proposal has no angle, so this typed value must survive the tool button and reach
        // the operation.
        Type(dialog, "idAngle", "33");
        PressButton(dialog, XRCID("idToolButton"));
        feedAfter = TextOf(dialog, "idFeedrate");
        stepdownAfter = TextOf(dialog, "idStepdown");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("finishing3d_toolpath", UuidArgs(op->GetUUID())));
    // Opening keeps the operation's values; only the button brings the proposal.
    EXPECT_EQ(feedShown, "500.0");
    EXPECT_EQ(feedAfter, "900.0");
    EXPECT_EQ(stepdownAfter, "0.500");
    EXPECT_EQ(op->GetFeedrate().GetMM(), 900.0);
    EXPECT_NEAR(op->GetStepdown().GetMM(), 0.5, 1e-9);
    EXPECT_EQ(op->GetMaxAngle(), 33.0);
}

TEST_F(FinishingDialogsGui, AResourceLackingAControlIsRefusedInWords)
{
    const struct {
        const char* command;
        const char* file;
        const char* control;
        const char* defaultsKey;
        const wchar_t* message;
    } cases[] = {
        {"finishing3d_toolpath", "finish_3d.xrc", "idStepdown", "compositeFinishDefaults",
         L"The dialog resource \"FINISH_3D_DIALOG\" lacks the control idStepdown"},
        {"parallel_finish_toolpath", "parallel_finish.xrc", "idEnableAngle", "parallelFinishDefaults",
         L"The dialog resource \"PARALLEL_FINISH_DIALOG\" lacks the control idEnableAngle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        platform().shown.clear();
        int dialogsShown = 0;
        // The handler cancels, so a dialog that opens in spite of the damage is counted and closed
        // instead of blocking the test.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            ++dialogsShown;
            PressButton(dialog, wxID_CANCEL);
        };
        const DocumentSnapshot before = TakeSnapshot(doc());
        // Starts as true, so the expected false has to come from the command.
        bool result = true;
        {
            // The damage lasts as long as this object. The block ends it before the second run
            // below, which needs the intact resource.
            DamagedResource damaged(c.file, c.control);
            // Without this check, a resource that failed to load could be mistaken for the missing
            // control under test.
            ASSERT_TRUE(damaged.loaded);
            result = RunCommandJson(c.command);
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(dialogsShown, 0);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, c.message);
        EXPECT_EQ(platform().shown[0].title, L"Error");
        EXPECT_EQ(TakeSnapshot(doc()), before);
        // A refusal must also end the command, leave the document as it was and write no defaults.
        EXPECT_FALSE(CBrenvik::GetInstance().FindCommand(c.command)->IsRunning());
        EXPECT_FALSE(StoredDefaults(c.defaultsKey).IsDefined());

        // With the staged resource back, the dialog opens again.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            ++dialogsShown;
            PressButton(dialog, wxID_CANCEL);
        };
        EXPECT_FALSE(RunCommandJson(c.command));
        // The count is still 0 from the refused run, so 1 means that just the second run opened a
        // dialog. Its false result comes from the Cancel.
        EXPECT_EQ(dialogsShown, 1);
    }
}

}  // namespace
