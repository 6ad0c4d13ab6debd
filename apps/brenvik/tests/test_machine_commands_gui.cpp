// The machine, material, unit and tool-list commands through their real
// dialogs, and the post-processor list made by its class name.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/str.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"
#include "commands/CMDSelectMachine.h"
#include "commands/dlgMachineConfig.h"
#include "commands/dlgSelectPostProcessor.h"
#include "dialog_driver.h"
#include "dialog_screenshot.h"
#include "dlgPickTool2.h"
#include "machine_list_test.h"
#include "modal_hook.h"
#include "toolkit_complaints.h"

namespace fs = std::filesystem;

namespace {

// Scripts whole conversations with real dialogs: each dialog that opens is handed to the next
// function in the list, which fills it in and presses a button. Values wanted later are copied
// into the test's own variables, since a dialog may be gone once the command returns.
class MachineCommandsGui : public MachineListTest {
protected:
    void SetUp() override
    {
        MachineListTest::SetUp();
        ModalRecorder::Get().drive = [this](wxDialog* dialog) {
            // Past the end of the script the index stays at the size of the list, which leads to
            // the branch that closes the dialog.
            const std::size_t step = steps.size() > done ? done : steps.size();
            // Counted before the step runs, so a dialog opened from within a step would get the
            // next one. Unscripted dialogs are counted too, which lets a test check that none came
            // up.
            ++done;
            if (step < steps.size())
                steps[step](dialog);
            else
                CloseDialog(dialog);
        };
    }
    // Left in directory order: the tests expect no file or a single one.
    static std::vector<std::string> MachineFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ToUtf8(GetMachinesDir())))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Setting the selection of a list box from code sends no event, so the event a click would
    // send is made by hand. Without it the dialog would not learn of the new row.
    static void Highlight(dlgSelectMachine* list, int row)
    {
        list->listBox->SetSelection(row);
        wxCommandEvent changed(wxEVT_LISTBOX, list->listBox->GetId());
        changed.SetEventObject(list->listBox);
        changed.SetInt(row);
        list->listBox->GetEventHandler()->ProcessEvent(changed);
    }

    // One function per dialog, in the order they open; any further dialog is closed.
    std::vector<std::function<void(wxDialog*)>> steps;
    // Has to go back to 0 when a test replaces the steps after some have run.
    std::size_t done = 0;
};

// Six dialogs in one run of the command: list, configuration, list, configuration, list and list
// again. Each step ends with the button that leads to the next dialog.
TEST_F(MachineCommandsGui, AddEditAndDeleteAMachineThroughTheRealDialogs)
{
    // The machine list leaves its scroll bar room.
    ToolkitComplaints complaints;
    prefs.SetBool("DisplayMM", true);
    std::vector<std::wstring> newFields;
    // Both start as the opposite of what is expected, so a step that never ran makes the test
    // fail.
    bool presetEditable = true, userEditable = false;
    std::wstring addedLabel, renamedLabel;
    int listedAfterDelete = 0;
    steps = {
        [&](wxDialog* dialog) {
            auto* list = dynamic_cast<dlgSelectMachine*>(dialog);
            ASSERT_NE(list, nullptr);
            KeepDialogScreenshot(list, "machine_list");
            EXPECT_EQ(list->GetTitle(), "Select Machine");
            EXPECT_EQ(list->listBox->GetCount(), 17u);
            EXPECT_EQ(list->listBox->GetSelection(), 0);
            // Row 0 is a preset. Either button being enabled would count as editable, so both have
            // to be disabled.
            presetEditable = list->editButton->IsEnabled() || list->deleteButton->IsEnabled();
            PressButton(list, wxID_ADD);
        },
        [&](wxDialog* dialog) {
            auto* config = dynamic_cast<dlgMachineConfig*>(dialog);
            ASSERT_NE(config, nullptr);
            KeepDialogScreenshot(config, "machine_configuration");
            EXPECT_EQ(config->GetTitle(), "Machine Configuration");
            // Read in the order of the expected list further down: name, power, the three speeds,
            // the feed and the three travels.
            for (wxTextCtrl* field : {config->nameText, config->powerText, config->minRPMText, config->maxRPMText,
                                      config->roundRPMText, config->maxFeedrateText, config->xTravelText,
                                      config->yTravelText, config->zTravelText})
                newFields.push_back(field->GetValue().ToStdWstring());
            EXPECT_EQ(config->xUnitLabel->GetLabel(), "mm");
            EXPECT_EQ(config->feedrateUnitLabel->GetLabel(), "mm/min");
            // ChangeValue sends no text event, so the dialog has to read its fields when OK is
            // pressed.
            config->nameText->ChangeValue("Router One");
            config->xTravelText->ChangeValue("600");
            PressButton(config, wxID_OK);
        },
        [&](wxDialog* dialog) {
            auto* list = dynamic_cast<dlgSelectMachine*>(dialog);
            ASSERT_NE(list, nullptr);
            // The selection is read as the list opened, to show that the machine just added is
            // already highlighted.
            addedLabel = list->listBox->GetStringSelection().ToStdWstring();
            userEditable = list->editButton->IsEnabled() && list->deleteButton->IsEnabled();
            PressButton(list, wxID_EDIT);
        },
        [&](wxDialog* dialog) {
            auto* config = dynamic_cast<dlgMachineConfig*>(dialog);
            ASSERT_NE(config, nullptr);
            // Typed as 600 and shown with three decimals: the field is written afresh from the
            // stored number, not from the text typed.
            EXPECT_EQ(config->xTravelText->GetValue(), "600.000");
            config->nameText->ChangeValue("Router Two");
            PressButton(config, wxID_OK);
        },
        [&](wxDialog* dialog) {
            auto* list = dynamic_cast<dlgSelectMachine*>(dialog);
            ASSERT_NE(list, nullptr);
            renamedLabel = list->listBox->GetStringSelection().ToStdWstring();
            EXPECT_EQ(list->listBox->GetCount(), 18u);
            // Answers for the two confirmations. Those boxes do not go through the steps, which is
            // why the count of steps stays at six.
            ModalRecorder::Get().answers = {wxID_NO, wxID_YES};
            PressButton(list, wxID_DELETE);  // No: the list stays
            EXPECT_TRUE(list->IsModal());
            EXPECT_EQ(list->listBox->GetCount(), 18u);
            // This time the confirmation is answered with Yes; the list that follows is handled by
            // the next step.
            PressButton(list, wxID_DELETE);
        },
        [&](wxDialog* dialog) {
            auto* list = dynamic_cast<dlgSelectMachine*>(dialog);
            ASSERT_NE(list, nullptr);
            listedAfterDelete = static_cast<int>(list->listBox->GetCount());
            // The deleted machine was the current one, so a preset is chosen to leave a known uuid
            // in the store.
            Highlight(list, 3);
            PressButton(list, wxID_OK);
        },
    };
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    // Shows both that each scripted dialog came up and that no further one did.
    EXPECT_EQ(done, steps.size());
    EXPECT_EQ(newFields, (std::vector<std::wstring>{L"NEW MACHINE", L"750.000", L"10000", L"30000", L"500",
                                                    L"1524.000", L"406.400", L"406.400", L"76.200"}));
    EXPECT_FALSE(presetEditable);
    EXPECT_TRUE(userEditable);
    EXPECT_EQ(addedLabel, L"Router One");
    EXPECT_EQ(renamedLabel, L"Router Two");
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 2u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Are you sure you want to delete this machine?");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Confirm");
    EXPECT_EQ(listedAfterDelete, 17);
    EXPECT_TRUE(MachineFiles().empty());
    EXPECT_EQ(CBrenvik::GetInstance().GetCurrentMachineUuid(), MachineDefinition::GetPresets()[3].uuid);
    const std::vector<std::string> heard = complaints.Heard();
    // The text after the check is evaluated only when it fails, so the first complaint is not
    // asked of an empty list.
    EXPECT_TRUE(heard.empty()) << heard.front();
}

// A first OK with two bad values is refused, and a second one with both put right is taken, in the
// same dialog.
TEST_F(MachineCommandsGui, TheConfigurationShowsInchesAndRefusesTheFirstBadValueInPlace)
{
    prefs.SetBool("DisplayMM", false);
    std::vector<std::wstring> inchFields;
    std::wstring focusedSelection;
    bool stillOpen = false;
    steps = {
        [&](wxDialog* dialog) { PressButton(dialog, wxID_ADD); },
        [&](wxDialog* dialog) {
            auto* config = dynamic_cast<dlgMachineConfig*>(dialog);
            ASSERT_NE(config, nullptr);
            KeepDialogScreenshot(config, "machine_configuration_inches");
            for (wxTextCtrl* field : {config->maxFeedrateText, config->xTravelText, config->yTravelText,
                                      config->zTravelText})
                inchFields.push_back(field->GetValue().ToStdWstring());
            EXPECT_EQ(config->zUnitLabel->GetLabel(), "in");
            EXPECT_EQ(config->feedrateUnitLabel->GetLabel(), "in/min");
            // Two values are wrong at once: 99 is below the least speed of 100, and 393.8 is just
            // over the greatest travel of 393.7. Only the speed may be reported, since it is
            // checked first.
            config->maxRPMText->ChangeValue("99");
            config->xTravelText->ChangeValue("393.8");
            PressButton(config, wxID_OK);
            stillOpen = config->IsModal();
            // The refused field is left with its whole text selected, ready to be typed over.
            focusedSelection = config->maxRPMText->GetStringSelection().ToStdWstring();
            config->maxRPMText->ChangeValue("24000");
            // The end of the range itself is accepted: 393.7 in is 9999.98 mm, just inside the
            // 10,000 mm limit.
            config->xTravelText->ChangeValue("393.7");
            // An empty name is no reason to refuse the machine.
            config->nameText->ChangeValue("");
            PressButton(config, wxID_OK);
        },
    };
    // Once the configuration is accepted the list opens a third dialog, for which there is no
    // step; the fixture closes it, and the new machine stays current.
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    // The defaults are kept in millimetres and divided by 25.4 for the fields: 1524 mm/min is 60
    // in/min, 406.4 mm is 16 in and 76.2 mm is 3 in.
    EXPECT_EQ(inchFields, (std::vector<std::wstring>{L"60.0000", L"16.0000", L"16.0000", L"3.0000"}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focusedSelection, L"99");
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Maximum RPM must be between '100' and '150000'");
    const MachineDefinition current = CBrenvik::GetInstance().GetCurrentMachine();
    EXPECT_EQ(current.machineName, "");
    EXPECT_NEAR(current.x, 393.7 * 25.4, 1e-9);
    EXPECT_EQ(MachineFiles(), std::vector<std::string>{current.uuid + ".js"});
}

// Two commands share one script, each of them opening a single dialog.
TEST_F(MachineCommandsGui, MaterialAndUnitsAreAnsweredInTheRealChoiceDialogs)
{
    int materialRow = -1, unitRow = -1;
    std::wstring unitMessage;
    std::vector<std::wstring> units;
    steps = {
        [&](wxDialog* dialog) {
            auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            ASSERT_NE(choice, nullptr);
            KeepDialogScreenshot(choice, "select_material");
            EXPECT_EQ(choice->GetTitle(), "Select Material");
            materialRow = choice->GetSelection();
            // The last of the 13 materials, well away from the row the dialog opens on.
            choice->SetSelection(12);
            PressButton(choice, wxID_OK);
        },
        [&](wxDialog* dialog) {
            auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            ASSERT_NE(choice, nullptr);
            KeepDialogScreenshot(choice, "select_units");
            EXPECT_EQ(choice->GetTitle(), "Select Units");
            unitRow = choice->GetSelection();
            auto* list = FindChildOf<wxListBox>(choice);
            // If the dialog had no list box the loop would not run, and the empty list of units
            // would fail the comparison after the command.
            for (unsigned i = 0; list && i < list->GetCount(); ++i)
                units.push_back(list->GetString(i).ToStdWstring());
            choice->SetSelection(1);
            PressButton(choice, wxID_OK);
        },
    };
    ASSERT_TRUE(RunCommandJson("selectmaterial"));
    EXPECT_EQ(materialRow, 0);
    EXPECT_EQ(CBrenvik::GetInstance().GetDoc()->GetMaterial().desc, "Metal - Brass");
    std::wstring stored;
    EXPECT_TRUE(prefs.GetString("Material", stored));
    EXPECT_EQ(stored, L"Metal - Brass");

    ASSERT_TRUE(RunCommandJson("SetDefaultUnits"));
    EXPECT_EQ(units, (std::vector<std::wstring>{L"MM", L"Inch"}));
    EXPECT_EQ(unitRow, 0);
    bool mm = true, answered = false;
    EXPECT_TRUE(prefs.GetBool("DisplayMM", mm));
    EXPECT_FALSE(mm);
    EXPECT_TRUE(prefs.GetBool("DID_SET_DEFAULT_UNITS", answered));
    EXPECT_TRUE(answered);
    EXPECT_EQ(done, 2u);
}

// The picker is opened on an empty library and then on one with tools; in neither case may a row
// be selected beforehand.
TEST_F(MachineCommandsGui, ListToolsOpensThePickerWithNoRowChosen)
{
    CToolLibrary& library = CBrenvik::GetInstance().GetDoc()->GetToolLibrary();
    library = CToolLibrary();
    std::vector<int> rows, selected;
    // Shared by both steps: it notes the rows and the selection before closing the picker with OK.
    auto look = [&](wxDialog* dialog) {
        auto* picker = dynamic_cast<CdlgPickTool2*>(dialog);
        ASSERT_NE(picker, nullptr);
        auto* list = FindChildOf<wxListCtrl>(picker);
        rows.push_back(list->GetItemCount());
        selected.push_back(list->GetSelectedItemCount());
        PressButton(picker, wxID_OK);
    };
    steps = {look, [&](wxDialog* dialog) {
                 KeepDialogScreenshot(dialog, "tool_list");
                 look(dialog);
             }};
    EXPECT_TRUE(RunCommandJson("ListTools"));
    // Called on the library directly instead of through the command, so no message about added
    // tools comes up.
    AddDefaultTools(library);
    EXPECT_TRUE(RunCommandJson("ListTools"));
    EXPECT_EQ(rows, (std::vector<int>{0, 8}));
    EXPECT_EQ(selected, (std::vector<int>{0, 0}));
    // The library belongs to the shared document, so the tools are removed again for the tests
    // that follow.
    library = CToolLibrary();
}

TEST_F(MachineCommandsGui, ThePostProcessorListIsMadeByNameAndShowsThePick)
{
    // The toolkit looks the class up by its name and calls its default constructor, which makes no
    // window yet. That is why the list box is null and there are no children until Create is
    // called.
    wxObject* made = wxCreateDynamicObject("dlgSelectPostProcessor");
    auto* dialog = dynamic_cast<dlgSelectPostProcessor*>(made);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->listBox, nullptr);
    EXPECT_EQ(dialog->GetChildren().GetCount(), 0u);
    ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "Post Processor", wxDefaultPosition, wxDefaultSize,
                               wxDEFAULT_DIALOG_STYLE));
    EXPECT_EQ(dialog->GetName(), "dialog");
    auto* intro = dynamic_cast<wxStaticText*>(dialog->FindWindow(wxID_STATIC));
    ASSERT_NE(intro, nullptr);
    wxString introText = intro->GetLabel();  // wrapped at 200 pixels
    // Wrapping puts line breaks where blanks were; they are turned back so that the sentence
    // compares as one line.
    introText.Replace("\n", " ");
    EXPECT_EQ(introText, "Select the Post Processor that best represents your machine");
    EXPECT_EQ(dialog->groupBox->GetLabel(), "Current Selection");
    // A placeholder, which stays until a selection is made.
    EXPECT_EQ(dialog->selectionText->GetLabel(), "Static text");
    EXPECT_EQ(dialog->GetSelection(), wxNOT_FOUND);

    dialog->SetPostNames({L"Generic G-code", L"Mill (inch)", L"Router"});
    // Selecting through the dialog's own method updates the label at once, without an event.
    dialog->SetSelection(1);
    EXPECT_EQ(dialog->selectionText->GetLabel(), "Mill (inch)");

    int result = 0;
    int picked = -1;
    steps = {[&](wxDialog*) {
        KeepDialogScreenshot(dialog, "select_post_processor");
        dialog->listBox->SetSelection(2);
        // The event carries no row, so its number is 0. The label must still become the third
        // name, which means the dialog asks the list for its selection.
        wxCommandEvent changed(wxEVT_LISTBOX, dlgSelectPostProcessor::kListId);
        changed.SetEventObject(dialog->listBox);
        dialog->listBox->GetEventHandler()->ProcessEvent(changed);
        picked = dialog->GetSelection();
        PressButton(dialog, wxID_OK);
    }};
    result = dialog->ShowModal();
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(dialog->selectionText->GetLabel(), "Router");
    // The same dialog is shown a second time with a new script, so the counter goes back too;
    // otherwise the dialog would be closed as unscripted and this Cancel never pressed.
    steps = {[&](wxDialog*) { PressButton(dialog, wxID_CANCEL); }};
    done = 0;
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    // Destroying a top-level window only marks it for deletion, and the window goes when the
    // program is next idle. The call below lets that happen within this test.
    dialog->Destroy();
    PumpUntilIdleAndDeleted();
}

// The fields and the file must both use a decimal point even when the process runs under a locale
// that writes a comma.
TEST_F(MachineCommandsGui, ACommaDecimalLocaleChangesNeitherTheFieldsNorTheFile)
{
    // Copied into a string at once, because the text returned by setlocale may be overwritten by
    // the next call.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A null result leaves the locale as it was, so the test can be skipped here with nothing to
    // put back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    // The C++ global locale is set as well: streams made from now on take it, so both ways of
    // formatting numbers are covered.
    const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    prefs.SetBool("DisplayMM", true);
    std::wstring power;
    steps = {
        [&](wxDialog* dialog) { PressButton(dialog, wxID_ADD); },
        [&](wxDialog* dialog) {
            auto* config = dynamic_cast<dlgMachineConfig*>(dialog);
            ASSERT_NE(config, nullptr);
            power = config->powerText->GetValue().ToStdWstring();
            // A parser following the locale would stop at the point and read 500, losing the
            // fraction.
            config->xTravelText->ChangeValue("500.5");
            config->powerText->ChangeValue("1100.25");
            PressButton(config, wxID_OK);
        },
    };
    // The outcome is only kept here and checked after the locales are restored, so no check can
    // leave the test early with the German locale still set.
    const bool ran = RunCommandJson("selectmachine");
    const std::string uuid = CBrenvik::GetInstance().GetCurrentMachineUuid();
    std::ifstream file(fs::path(ToUtf8(GetMachinesDir())) / (uuid + ".js"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CBrenvik::GetInstance().DeleteMachine("");  // read back from the file
    const MachineDefinition current = CBrenvik::GetInstance().GetCurrentMachine();
    // The C++ locale goes back first, because setting it can change the C locale too; the saved C
    // locale is put back last and so has the final say.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, savedC.c_str());

    EXPECT_TRUE(ran);
    EXPECT_EQ(power, L"750.000");
    EXPECT_NE(text.find("\"x\":500.5"), std::string::npos) << text;
    EXPECT_EQ(current.uuid, uuid);
    // 500.5 and 1100.25 are exact in binary, so after passing through the fields and the file they
    // are compared without a tolerance.
    EXPECT_EQ(current.x, 500.5);
    EXPECT_EQ(current.spindlePowerWatts, 1100.25);
}

}  // namespace
