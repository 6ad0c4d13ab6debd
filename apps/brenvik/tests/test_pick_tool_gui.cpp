// The "Select Tool" dialog on the virtual display, reached as the program
// reaches it, with the library file on disk checked after every change.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <wx/listctrl.h>

#include "Brenvik.h"
#include "EditToolDialog.h"
#include "ToolPicker.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "comma_decimal_user.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"
#include "dialog_driver.h"
#include "dlgEditTool.h"
#include "dlgPickTool2.h"
#include "modal_hook.h"
#include "tool_dialog_support.h"

namespace {

// Builds a tool whose lengths are all read in `unit`. Its kind is never set here: the corner
// radius against the diameter decides what the list calls it.
std::shared_ptr<CTool> MakeTool(int unit, int number, double diameter, double corner, double flute, double taper)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(unit);
    tool->SetToolNumber(number);
    tool->SetDiameter(diameter);
    tool->SetCornerRadius(corner);
    tool->SetFluteLength(flute);
    tool->SetTaperAngle(taper);
    // A shank and a length, as the library keeps no tool without them.
    tool->SetShaftDiameter(diameter);
    // Taking the larger of the two keeps the tool longer than its flutes: 0.125 across with flutes
    // of 0.5 gives 1.5, and 10 across with flutes of 20 gives 60.
    tool->SetOverallLength(3 * std::max(diameter, flute));
    return tool;
}

// Gives each test the document's tool library bound to an empty JSON file in its own folder, and a
// current machine that takes large tools. Pick runs the picker under a script, and the tests then
// compare LibraryNumbers, the tools in memory, with FileNumbers, the tools saved.
class PickToolGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        InstallToolPickerDialog();
        // Room for every tool of the tests.
        MachineDefinition machine;
        machine.machineName = "Roomy";
        machine.maxToolDiameter = 120;
        GetController().AddMachine(machine);
        GetController().SetCurrentMachine(machine.uuid);
        path = dir / "tools.json";
        // The unnamed stream is destroyed at the end of this statement, which closes the file, so
        // LoadJSON below finds the whole empty array.
        std::ofstream(path) << "[]";
        Library() = CToolLibrary();
        // Loading also ties the library to this file: Save is called without a path later on, and
        // FileNumbers reads the result from here.
        ASSERT_TRUE(Library().LoadJSON(ToWide(path)));
    }
    void TearDown() override
    {
        // The library belongs to the controller's document and not to the fixture, so it is reset
        // here to keep these tools out of whatever uses the document next.
        Library() = CToolLibrary();
        AppTest::TearDown();
    }

    // Returns a reference, so assigning to it in SetUp and TearDown replaces the document's own
    // library.
    static CToolLibrary& Library() { return GetController().GetDoc()->GetToolLibrary(); }

    // One tool for each kind the list names: a corner of half the diameter (0.0625 of 0.125), a
    // smaller corner (1 of 6) and none. The first is in inches, and only the second has a taper.
    void FillThree()
    {
        Library().AddTool(MakeTool(Dimension::kInch, 1, 0.125, 0.0625, 0.5, 0));
        Library().AddTool(MakeTool(Dimension::kMM, 2, 6, 1, 12, 7.5));
        Library().AddTool(MakeTool(Dimension::kMM, 3, 10, 0, 20, 0));
        // Memory and file must agree before the picker opens, or a later difference could not be
        // put down to the button pressed.
        Library().Save();
    }

    // Tool numbers as the file on disk holds them.
    std::vector<int> FileNumbers() const
    {
        // Reads into a library of its own; asking the document's library would hide a change that
        // was never saved.
        CToolLibrary onDisk;
        onDisk.LoadJSON(ToWide(path));
        std::vector<int> numbers;
        for (int i = 0; i < onDisk.GetCount(); ++i)
            numbers.push_back(onDisk.GetTool(i)->GetToolNumber());
        return numbers;
    }
    std::vector<int> LibraryNumbers() const
    {
        std::vector<int> numbers;
        for (int i = 0; i < Library().GetCount(); ++i)
            numbers.push_back(Library().GetTool(i)->GetToolNumber());
        return numbers;
    }

    // Opens the picker through the program's seam; `script` drives every dialog.
    int Pick(int initial, std::function<void(wxDialog*)> script)
    {
        // The script is also called for dialogs opened from within the picker, so a test that
        // opens an editor has to tell them apart by type.
        ScriptedDialogs dialogs(std::move(script));
        const int chosen = RunToolPickerDialog(nullptr, initial);
        // Kept in a member because the driver goes out of scope on return, while the tests check
        // the count afterwards.
        leftOpen = dialogs.leftOpen;
        return chosen;
    }

    TempDir dir;
    std::string path;
    int leftOpen = 0;
};

wxListCtrl* ListOf(wxWindow* dialog) { return FindChildOf<wxListCtrl>(dialog); }

int SelectedCount(wxListCtrl* list) { return list->GetSelectedItemCount(); }

// Looks for the label only inside `dialog`. A button with that label must exist, as the result is
// used without a check.
void Press(wxWindow* dialog, const char* label)
{
    PressButton(dialog, wxWindow::FindWindowByLabel(label, dialog)->GetId());
}

TEST_F(PickToolGui, TheListShowsEveryToolInItsOwnUnit)
{
    FillThree();
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> headings;
    std::vector<int> widths, needed;
    int selected = -1;
    // Rows count from zero, so 1 is the second tool. The controls live only while the picker runs,
    // so the script copies out what is checked after it closes.
    const int chosen = Pick(1, [&](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Select Tool");
        wxListCtrl* list = ListOf(dialog);
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxListItem column;
            // GetColumn fills in only the fields named in the mask; without this the heading would
            // come back empty.
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, column);
            headings.push_back(column.GetText().utf8_string());
            widths.push_back(list->GetColumnWidth(c));
            // The header keeps at least 5 pixels each side of its text.
            needed.push_back(list->GetTextExtent(column.GetText()).x + 10);
        }
        for (int r = 0; r < list->GetItemCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < 6; ++c)
                rows.back().push_back(list->GetItemText(r, c).utf8_string());
        }
        selected = static_cast<CdlgPickTool2*>(dialog)->GetSelectedRow();
        PressButton(dialog, wxID_OK);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(headings, (std::vector<std::string>{"Tool Number", "Tool Type", "Diameter", "Corner Radius",
                                                  "Flute Length", "Taper Angle"}));
    // At least the usual width, and never narrower than a heading: none is cut short.
    ASSERT_EQ(widths.size(), needed.size());
    for (std::size_t c = 0; c < widths.size(); ++c) {
        EXPECT_GE(widths[c], wxWindow::FromDIP(95, nullptr)) << headings[c];
        EXPECT_GE(widths[c], needed[c]) << headings[c];
    }
    ASSERT_EQ(rows.size(), 3u);
    // The ball mill's corner cell is blank although its radius is 0.0625; on the end mill a corner
    // of zero is blank too. A taper of zero is left blank, and lengths carry three decimals.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Ball Mill", "0.125 in", "", "0.500 in", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "Bull Mill", "6.000 mm", "1.000 mm", "12.000 mm", "7.5"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "End Mill", "10.000 mm", "", "20.000 mm", ""}));
}

// Under a comma-decimal locale the list writes its lengths and angles as the
// editors' fields do.
TEST_F(PickToolGui, TheListUsesTheDecimalSeparatorOfTheEditors)
{
    // Must stay in scope until the picker has closed, since the list writes its numbers while the
    // dialog is being built.
    CommaDecimalUser comma;
    if (!comma.active)
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    FillThree();
    std::vector<std::vector<std::string>> rows;
    Pick(1, [&](wxDialog* dialog) {
        wxListCtrl* list = ListOf(dialog);
        for (int r = 0; r < list->GetItemCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < 6; ++c)
                rows.back().push_back(list->GetItemText(r, c).utf8_string());
        }
        PressButton(dialog, wxID_OK);
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Ball Mill", "0,125 in", "", "0,500 in", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "Bull Mill", "6,000 mm", "1,000 mm", "12,000 mm", "7,5"}));
}

TEST_F(PickToolGui, EveryWayOfClosingHandsBackTheSelectedRow)
{
    FillThree();
    enum Way { kDone, kClose, kEscape };
    for (Way way : {kDone, kClose, kEscape}) {
        // Opened on row 0 and moved to row 2, so a result of 2 can only come from the selection at
        // closing, not from the row passed in.
        const int chosen = Pick(0, [&](wxDialog* dialog) {
            static_cast<CdlgPickTool2*>(dialog)->SelectRow(2);
            if (way == kDone)
                PressButton(dialog, wxID_OK);
            else if (way == kClose)
                dialog->Close();
            else {
                // wxDialog handles Escape in its char hook, so sending that event directly needs
                // no keyboard focus on the virtual display.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(escape);
            }
        });
        EXPECT_EQ(chosen, 2) << way;
        EXPECT_EQ(leftOpen, 0) << way;
    }
    // With three tools the valid rows are 0 to 2: one below, one just past the end and one far
    // past it select nothing, and OK then returns -1.
    for (int initial : {-1, 3, 99})
        EXPECT_EQ(Pick(initial, [](wxDialog* dialog) { PressButton(dialog, wxID_OK); }), -1) << initial;
}

TEST_F(PickToolGui, AddCopyEditAndDeleteChangeTheLibraryAndItsFile)
{
    FillThree();
    std::vector<std::vector<int>> file, library;
    std::vector<int> selectedCounts, selectedRows;
    // Called after each button, so index 0 holds the state after Add, 1 after Copy, 2 after Edit
    // and 3 after Delete.
    auto snapshot = [&](wxDialog* picker) {
        file.push_back(FileNumbers());
        library.push_back(LibraryNumbers());
        selectedCounts.push_back(SelectedCount(ListOf(picker)));
        selectedRows.push_back(static_cast<CdlgPickTool2*>(picker)->GetSelectedRow());
    };
    int addUnit = -1;
    const int chosen = Pick(0, [&](wxDialog* dialog) {
        if (auto* editor = dynamic_cast<EditToolDialog*>(dialog)) {
            // Add and Edit open the same editor class. The number tells them apart: a new tool
            // starts at 1, while the edited row holds tool 3.
            if (TextOf(editor, "idToolNumber") == "1") {  // the new tool
                // Read before anything is typed, so it is the unit the editor itself proposes.
                addUnit = Named<wxChoice>(editor, "idUnits")->GetSelection();
                Type(editor, "idToolNumber", "21");
                Type(editor, "idFluteDiameter", "8");
                Type(editor, "idFluteLength", "16");
                Type(editor, "idShaftDiameter", "8");
                Type(editor, "idOverallLength", "50");
                Tick(Named<wxCheckBox>(editor, "idAutoSpeedsFeeds"), true);
            } else {
                Type(editor, "idToolNumber", "33");
                Type(editor, "idShaftDiameter", "10");
                // Made without a length: no shorter than its flutes, or it is refused.
                Type(editor, "idOverallLength", "60");
            }
            PressButton(editor, wxID_OK);
            return;
        }
        // Copy opens a different dialog class from Add and Edit, with fields found by other names.
        if (auto* copy = dynamic_cast<CdlgEditTool*>(dialog)) {
            EXPECT_EQ(copy->GetId(), 10091);
            EXPECT_EQ(copy->GetTitle(), "Edit Tool");
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Tool Number", copy))->ChangeValue("22");
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Flute Length", copy))->ChangeValue("5 mm");
            PressButton(copy, wxID_OK);
            return;
        }
        auto* picker = static_cast<CdlgPickTool2*>(dialog);
        // Press returns only once the editor it opened has been filled in and closed by a nested
        // call of this script, so the snapshot sees the finished change.
        Press(picker, "Add");
        snapshot(picker);
        Press(picker, "Copy");
        snapshot(picker);
        // Copy left its new row 4 selected; Edit works on the selection, so tool 3 has to be
        // chosen first.
        picker->SelectRow(2);
        Press(picker, "Edit");
        snapshot(picker);
        picker->SelectRow(0);
        Press(picker, "Delete");
        snapshot(picker);
        PressButton(picker, wxID_OK);
    });
    EXPECT_EQ(leftOpen, 0);
    EXPECT_EQ(addUnit, 1);
    // Add saves; Copy adds without saving; Edit and Delete save everything.
    EXPECT_EQ(library[0], (std::vector<int>{1, 2, 3, 21}));
    EXPECT_EQ(file[0], (std::vector<int>{1, 2, 3, 21}));
    EXPECT_EQ(library[1], (std::vector<int>{1, 2, 3, 21, 22}));
    EXPECT_EQ(file[1], (std::vector<int>{1, 2, 3, 21}));
    EXPECT_EQ(library[2], (std::vector<int>{1, 2, 33, 21, 22}));
    EXPECT_EQ(file[2], (std::vector<int>{1, 2, 33, 21, 22}));
    EXPECT_EQ(library[3], (std::vector<int>{2, 33, 21, 22}));
    EXPECT_EQ(file[3], (std::vector<int>{2, 33, 21, 22}));
    // The delete refill selects what now stands at the chosen row.
    EXPECT_EQ(selectedRows, (std::vector<int>{3, 4, 2, 0}));
    for (int count : selectedCounts)
        EXPECT_EQ(count, 1);
    // A row and not a tool number: row 0 is tool 2 by now.
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(platform().shown.empty());
}

TEST_F(PickToolGui, AnEmptyLibraryOffersNothingToChange)
{
    int rows = -1;
    // Row 0 does not exist in an empty list, so the picker opens with nothing selected and hands
    // back -1.
    const int chosen = Pick(0, [&](wxDialog* dialog) {
        if (dynamic_cast<CdlgPickTool2*>(dialog) == nullptr) {
            ADD_FAILURE() << "an editor opened on an empty list";
            return;
        }
        for (const char* label : {"Delete", "Copy", "Edit"})
            Press(dialog, label);
        rows = ListOf(dialog)->GetItemCount();
        PressButton(dialog, wxID_OK);
    });
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Library().GetCount(), 0);
    EXPECT_TRUE(FileNumbers().empty());
}

// A taper the library would refuse is named with its range in the editor,
// which stays open: no tool reaches the library to be refused there.
TEST_F(PickToolGui, ATaperTheLibraryWouldRefuseIsNamedInTheEditor)
{
    FillThree();
    // Cleared so that the first recorded message below is the one the editor raised.
    ModalRecorder::Get().shown.clear();
    bool editorStayed = false;
    Pick(2, [&](wxDialog* dialog) {
        if (auto* copy = dynamic_cast<CdlgEditTool*>(dialog)) {
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Taper Angle", copy))->ChangeValue("85");
            // Made without a length or a shank, which the editor asks for first.
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Overall Length", copy))->ChangeValue("60 mm");
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Shaft Diameter", copy))->ChangeValue("10 mm");
            PressButton(copy, wxID_OK);
            // Accepting the tool would have ended the modal loop, so still being modal right after
            // OK shows that the taper of 85 was turned down.
            editorStayed = copy->IsModal();
            // The refused editor has to be closed here, or the Copy press that opened it would not
            // return.
            PressButton(copy, wxID_CANCEL);
            return;
        }
        Press(dialog, "Copy");
        PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(editorStayed);
    EXPECT_EQ(Library().GetCount(), 3);
    EXPECT_TRUE(platform().shown.empty());
    ASSERT_FALSE(ModalRecorder::Get().shown.empty());
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Taper Angle must be between '0.000' and '80.000'");
}

}  // namespace
