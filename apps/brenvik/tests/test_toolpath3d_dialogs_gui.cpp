// The roughing, waterline and pencil dialogs on a real display: typed values,
// refusals answered, the ramp choice, the tool button, Cancel, and a damaged
// resource.

#include <gtest/gtest.h>

#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ToolPicker.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"
#include "damaged_resource.h"
#include "hostile_numbers.h"
#include "typed_number_oracle.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "operation_command_support.h"

namespace {

// Drives the roughing, waterline and pencil commands through their real dialogs and checks what
// reaches the job. A test stores a lambda in the shared ModalRecorder before it runs a command.
// The lambda then works on the open dialog by control name and must end it with an accepted OK or
// a Cancel, because RunCommandJson returns only after that. Values read inside the lambda go into
// locals of the test and are checked after the command returns, together with the operations in
// the job, the stored defaults and the messages the test platform recorded.
wxTextCtrl* Text(wxDialog* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }

// Replaces the whole text with ChangeValue, which sends no text event, so the dialog sees the new
// value only when it reads the field. The ASSERT leaves this helper alone: after a missing field
// the calling lambda still runs on to its button press.
void Type(wxDialog* dialog, const char* name, const std::string& text)
{
    wxTextCtrl* field = Text(dialog, name);
    ASSERT_NE(field, nullptr) << name;
    field->ChangeValue(text);
}

void Choose(wxDialog* dialog, const char* name, int entry)
{
    auto* choice = XRCCTRL(*dialog, name, wxChoice);
    ASSERT_NE(choice, nullptr) << name;
    choice->SetSelection(entry);
    // SetSelection changes the entry without sending an event, so the handler that reacts to a
    // user's choice would not run. The event is therefore built by hand, with the control's id,
    // the entry and the source object, and processed before Choose returns; the caller can read
    // the dialog's reaction on its next line.
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(entry);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
}

class Toolpath3dDialogsGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        // The recorder is shared by the tests, and the lambdas left in it capture locals by
        // reference. It is reset on both sides of a test so that none is driven after those locals
        // are gone.
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        // One test installs its own picker function; clearing it here, even after a failed ASSERT,
        // keeps it from answering in later tests.
        SetToolPickerDialog(nullptr);
        OperationCommandTest::TearDown();
    }
};

TEST_F(Toolpath3dDialogsGui, RoughingRefusesAStepDownThenStoresTheCorrectedValues)
{
    for (const bool mm : {true, false}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        prefs.SetBool("DisplayMM", mm);
        // Both passes share one fixture, so operations and messages are emptied first; otherwise
        // the second pass would find two of each and the size checks would fail.
        job().ClearMachineOps();
        platform().shown.clear();
        std::string stepover, angle, units;
        bool rampEnabled = true;
        int type = -1, levels = -1, direction = -1;
        std::wstring refusedSelection;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            stepover = Text(dialog, "idStepover")->GetValue().utf8_string();
            angle = Text(dialog, "idRampAngle")->GetValue().utf8_string();
            rampEnabled = Text(dialog, "idRampAngle")->IsEnabled();
            units = XRCCTRL(*dialog, "idUnitsText", wxWindow)->GetLabel().utf8_string();
            type = XRCCTRL(*dialog, "idToolpathType", wxChoice)->GetSelection();
            levels = XRCCTRL(*dialog, "id3D", wxChoice)->GetSelection();
            direction = XRCCTRL(*dialog, "idMill", wxChoice)->GetSelection();
            // Beyond the upper limit in either unit: 60 against 50.000 mm, 2.5 against 2.0000
            // inches. The first OK is thus refused and the dialog stays open for the correction.
            Type(dialog, "idDepthPerPass", mm ? "60" : "2.5");
            Type(dialog, "idStockToLeave", mm ? "0.5" : "0.02");
            PressButton(dialog, wxID_OK);
            // Must be read between the refusal and the retyping. It shows that the refused field
            // has its whole text selected, ready to be typed over.
            refusedSelection = Text(dialog, "idDepthPerPass")->GetStringSelection().ToStdWstring();
            Type(dialog, "idDepthPerPass", mm ? "2" : "0.1");
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("roughing_toolpath"));
        EXPECT_EQ(stepover, "50.0");
        EXPECT_EQ(angle, "3.000");
        EXPECT_FALSE(rampEnabled);
        EXPECT_EQ(units, mm ? "All units are mm" : "All units are in inches");
        EXPECT_EQ(type, 0);
        EXPECT_EQ(levels, 1);
        EXPECT_EQ(direction, 1);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, mm ? L"Step Down must be between '0.001' and '50.000'"
                                                  : L"Step Down must be between '0.0001' and '2.0000'");
        EXPECT_EQ(refusedSelection, mm ? L"60" : L"2.5");
        ASSERT_EQ(AllOps().size(), 1u);
        auto op = std::dynamic_pointer_cast<bvOpRough>(AllOps()[0]);
        ASSERT_TRUE(op);
        // Typed inches are held as millimetres: 0.1 * 25.4 = 2.54 here, and 0.02 * 25.4 = 0.508
        // for the stock to leave.
        EXPECT_NEAR(op->GetStepdown().GetMM(), mm ? 2.0 : 2.54, 1e-9);
        EXPECT_NEAR(op->GetStockToLeave().GetMM(), mm ? 0.5 : 0.508, 1e-9);
        // The choice's entry and the stored mill type run opposite ways: entry 1, left as the
        // dialog proposed it, gives type 0. The ramp test below picks entry 0 and gets type 1.
        EXPECT_EQ(op->GetMillType(), 0);
        double stored = 0;
        StoredDefaults("roughDefaults").Get("stepdown").GetDouble(stored);
        EXPECT_GT(stored, 0.0);
    }
}

// The entry a user picks by its words makes that kind of toolpath.
TEST_F(Toolpath3dDialogsGui, EachToolpathTypeEntryMakesWhatItsLabelSays)
{
    const std::pair<const char*, bool> entries[] = {{"Offset", true}, {"Zig-Zag", false}};
    for (const auto& [wordOfEntry, rings] : entries) {
        const char* const word = wordOfEntry;  // a lambda below captures it
        SCOPED_TRACE(word);
        job().ClearMachineOps();
        int entry = -1;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            wxChoice* type = XRCCTRL(*dialog, "idToolpathType", wxChoice);
            // The entry is looked up by its label, so reordering the list does not break the test,
            // while a label tied to the wrong kind of path does.
            for (unsigned i = 0; i < type->GetCount(); ++i)
                if (type->GetString(i).StartsWith(word))
                    entry = static_cast<int>(i);
            // Without a match nothing is chosen, but OK is still pressed so that the command
            // returns and the check on entry reports the failure.
            if (entry >= 0)
                Choose(dialog, "idToolpathType", entry);
            PressButton(dialog, wxID_OK);
        };
        ASSERT_TRUE(RunCommandJson("roughing_toolpath"));
        ASSERT_GE(entry, 0) << "no entry begins with the word";
        auto op = std::dynamic_pointer_cast<bvOpRough>(AllOps().at(0));
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetContourPath(), rings);
    }
}

TEST_F(Toolpath3dDialogsGui, TheRampChoiceEnablesTheAngleAtOnceAndTheAngleIsKept)
{
    // Both flags start at the opposite of what is expected, so the checks fail if the lambda never
    // runs.
    bool enabledAfterRamp = false, enabledAfterStraight = true;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        Choose(dialog, "idPlungeType", 1);
        enabledAfterRamp = Text(dialog, "idRampAngle")->IsEnabled();
        Type(dialog, "idRampAngle", "7.5");
        // Going back to a straight plunge disables the angle field after 7.5 was typed. The
        // operation must still receive 7.5, with ramping off.
        Choose(dialog, "idPlungeType", 0);
        enabledAfterStraight = Text(dialog, "idRampAngle")->IsEnabled();
        Choose(dialog, "idMill", 0);
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("roughing_toolpath"));
    EXPECT_TRUE(enabledAfterRamp);
    EXPECT_FALSE(enabledAfterStraight);
    auto op = std::dynamic_pointer_cast<bvOpRough>(AllOps().at(0));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->GetEntryAngle(), 7.5);
    EXPECT_FALSE(op->GetEnableRamping());
    EXPECT_EQ(op->GetMillType(), 1);
}

// Each hostile text typed into the ramp angle of the real dialog, ramping on and
// off: OK either stores an angle the operation holds within its limits, or names
// the field and its range and keeps the dialog open, nothing added to the job.
TEST_F(Toolpath3dDialogsGui, RoughingRefusesARampAngleThatIsNoNumberNamingTheFieldAndItsRange)
{
    for (const int plunge : {0, 1})
        for (const HostileNumber& h : HostileNumbers()) {
            SCOPED_TRACE(std::string(h.label) + (plunge ? ", ramping" : ", straight plunge"));
            job().ClearMachineOps();
            platform().shown.clear();
            bool stayed = false;
            ModalRecorder::Get().drive = [&](wxDialog* dialog) {
                Choose(dialog, "idPlungeType", plunge);
                Type(dialog, "idRampAngle", h.text);
                PressButton(dialog, wxID_OK);
                // A refused OK leaves the dialog modal. Cancel must then end it, or RunCommandJson
                // would never return.
                stayed = dialog->IsModal();
                if (stayed)
                    PressButton(dialog, wxID_CANCEL);
            };
            const bool added = RunCommandJson("roughing_toolpath");
            // Only an angle the operation keeps is taken: it would change any other unsaid.
            const auto number = OracleNumber(h.text, '.');
            // The oracle's reading decides the outcome, limits included: 1.0 and 89.0 are taken,
            // 89.5 or a text that is no number keeps the dialog open. The same holds for a
            // straight plunge, although the angle is not used for ramping then.
            EXPECT_EQ(stayed, !(number && *number >= 1.0 && *number <= 89.0));
            EXPECT_EQ(added, !stayed);
            if (stayed) {
                ASSERT_EQ(platform().shown.size(), 1u);
                const std::wstring& shown = platform().shown[0].message;
                // Only the first line of the message is compared. If it has no line break, find
                // returns npos and substr yields the whole text.
                EXPECT_EQ(shown.substr(0, shown.find(L'\n')), L"Ramp Angle must be between '1.0' and '89.0'");
                EXPECT_TRUE(AllOps().empty());
                continue;
            }
            ASSERT_EQ(AllOps().size(), 1u);
            auto op = std::dynamic_pointer_cast<bvOpRough>(AllOps()[0]);
            ASSERT_TRUE(op);
            EXPECT_GE(op->GetEntryAngle(), 1.0);
            EXPECT_LE(op->GetEntryAngle(), 89.0);
            double stored = 0;
            ASSERT_TRUE(StoredDefaults("roughDefaults").Get("entryAngle").GetDouble(stored));
            // The default kept for the next operation must equal the angle in the operation
            // itself, not just lie within the limits.
            EXPECT_EQ(stored, op->GetEntryAngle());
        }
}

TEST_F(Toolpath3dDialogsGui, AnEditThenCancelLeavesTheOperationAsItWas)
{
    auto op = std::make_shared<bvOpRough>();
    op->SetTool(GetDefaultTool());
    job().AddMachineOp(op);
    op->MarkCalculated();
    // Taken after the operation is added and marked calculated, so the comparison covers only what
    // the command does.
    const DocumentSnapshot before = TakeSnapshot(doc());
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        Type(dialog, "idFeedrate", "777");
        Choose(dialog, "idPlungeType", 1);
        PressButton(dialog, wxID_CANCEL);
    };
    // The UUID makes the command edit the existing operation instead of adding one, and a
    // cancelled edit returns false.
    EXPECT_FALSE(RunCommandJson("roughing_toolpath", UuidArgs(op->GetUUID())));
    EXPECT_EQ(TakeSnapshot(doc()), before);
}

TEST_F(Toolpath3dDialogsGui, ThePickerClosedWithoutAChoiceReappliesTheProposal)
{
    // Stands in for the picker window and hands back the row it was opened on, as if it were
    // closed with the selection untouched.
    SetToolPickerDialog([](wxWindow*, int initialRow) { return initialRow; });
    std::string feedrate;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        Type(dialog, "idFeedrate", "1234");
        Type(dialog, "idAngle", "33");
        // The typed feed rate and angle are in place before the tool button is pressed. The press
        // must replace the feed rate with the proposal for the tool but leave the angle of 33
        // alone.
        PressButton(dialog, XRCID("idToolButton"));
        feedrate = Text(dialog, "idFeedrate")->GetValue().utf8_string();
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("waterline_finish_toolpath"));
    auto op = std::dynamic_pointer_cast<bvOpWaterline>(AllOps().at(0));
    ASSERT_TRUE(op);
    // The expected rates are computed afresh from the current machine, the document's material and
    // the tool the operation ended up with. They are compared within a tolerance because the
    // stored ones have passed through the text of the fields.
    const FeedsAndSpeeds finishing = FeedsSpeedsForFinishing(CBrenvik::GetInstance().GetCurrentMachine(),
                                                             doc().GetMaterial(), op->GetTool(), false);
    EXPECT_NE(feedrate, "1234.0");
    EXPECT_NEAR(op->GetFeedrate().GetMM(), finishing.feedrate, 0.05);
    EXPECT_NEAR(op->GetStepdown().GetMM(), finishing.stepdown, 1e-3);
    EXPECT_EQ(op->GetMinAngle(), 33.0);
}

TEST_F(Toolpath3dDialogsGui, PencilOkStoresTheSwitchAndTheRates)
{
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        // The dialog takes a plunge rate from 0 (fed at the feed rate) to 10000.
        Type(dialog, "idPlungeRate", "10000.5");
        // Ticked before the refused OK and not touched again, so the final check also shows that a
        // refusal keeps the other entries.
        XRCCTRL(*dialog, "idCutout", wxCheckBox)->SetValue(true);
        PressButton(dialog, wxID_OK);
        Type(dialog, "idPlungeRate", "150");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("pencil_finish_toolpath"));
    // Exactly one message: 10000.5 was refused and 150 was accepted.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Plunge Rate must be between '0.000' and '10000.000'");
    auto op = std::dynamic_pointer_cast<bvOpPencil>(AllOps().at(0));
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->GetCutoutOnly());
    EXPECT_EQ(op->GetPlungeRate().GetMM(), 150.0);
}

TEST_F(Toolpath3dDialogsGui, ADamagedResourceFailsWithTheMissingControlNamed)
{
    // Needed only if the dialog opens despite the damage: Cancel then ends it and the test fails
    // instead of hanging.
    ModalRecorder::Get().drive = [](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); };
    bool result = true;
    {
        // The block limits the damaged resource's lifetime to this one command.
        DamagedResource damaged("rough.xrc", "idStepover");
        ASSERT_TRUE(damaged.loaded);
        result = RunCommandJson("roughing_toolpath");
    }

    EXPECT_FALSE(result);
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"The dialog resource \"ROUGH_DIALOG\" lacks the control stepoverCtrl");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_TRUE(AllOps().empty());
    // A command that fails before its dialog opens must not stay marked as running.
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("roughing_toolpath")->IsRunning());
}

}  // namespace
