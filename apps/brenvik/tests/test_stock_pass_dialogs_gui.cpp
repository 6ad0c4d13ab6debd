// The facing and stock-edge dialogs on a real display: their texts in both
// units, the order of their refusals, the tool button with a scripted picker,
// and what OK, Cancel, Escape and the close box leave in the record.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "ToolPicker.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"
#include "commands/dlgFacingStockPrep.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// A text field gives its value and other windows their label. An id that is not in the dialog
// gives "<missing>", so a wrong id shows up as a failed comparison and not as a null access.
std::string TextOf(wxWindow* dialog, int id)
{
    wxWindow* window = dialog->FindWindow(id);
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue().utf8_string();
    return window ? window->GetLabel().utf8_string() : "<missing>";
}

// ChangeValue sets the text without sending a text event, unlike SetValue. A failed assertion
// leaves just this function; the driver that called it goes on.
void Type(wxWindow* dialog, int id, const std::string& text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(field, nullptr) << id;
    field->ChangeValue(text);
}

// A 6 mm end mill whose own cutting data is the proposal: 3 mm stepover.
std::shared_ptr<CTool> SixMillimetreTool(double stepoverMM = 3.0)
{
    // The builder is given the diameter in inches: 6 / 25.4 is about 0.2362.
    auto tool = MakeEndMill(21, 6.0 / 25.4, 0.75, 0.25, 2.0, 2);
    // Automatic parameters are off, so the values set below stand as the tool's own cutting data.
    tool->SetAutomaticParameters(false);
    tool->SetStepover(Dimension::FromMM(stepoverMM));
    tool->SetDepthPerPass(Dimension::FromMM(1.5));
    tool->SetFeedrate(Dimension::FromMM(800));
    tool->SetPlungerate(Dimension::FromMM(200));
    // Unlike the 10000 of a default record, so a test can tell that the speed came from the tool.
    tool->SetRPM(12345);
    return tool;
}

class StockPassDialogsGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        // A test's picker refers to that test's local variables, so it must not stay installed
        // once the test has ended.
        SetToolPickerDialog(nullptr);
        AppTest::TearDown();
    }

    // Runs a dialog of that kind once, driven by `drive`.
    template <class Dialog, class Record>
    bool RunDialog(Record& record, bool mm, const std::function<void(wxDialog*)>& drive)
    {
        // Set before Run, because Run returns only when the dialog has been left and the driver is
        // what leaves it.
        ModalRecorder::Get().drive = drive;
        Dialog dialog(nullptr, 11000, "Dialog");
        dialog.displayMM = mm;
        // The settings go in before Run and come back after it whatever its result, so the
        // caller's record shows what the dialog left there on Cancel too.
        dialog.settings = record;
        const bool ok = dialog.Run();
        record = dialog.settings;
        return ok;
    }
};

TEST_F(StockPassDialogsGui, TheDefaultFacingRecordInBothUnits)
{
    struct Case {
        bool mm;
        std::vector<std::string> texts;
    };
    // The inch texts are the millimetre defaults divided by 25.4: 1000 gives 39.37, shown as
    // "39.4", and 1 gives "0.0394". Speed and stepover do not depend on the unit.
    const Case cases[] = {
        {true,
         {"No Tool Selected", "1000.0", "300.0", "10000", "50.0", "1.000", "0.000", "2.000", "All units are mm"}},
        {false,
         {"No Tool Selected", "39.4", "11.8", "10000", "50.0", "0.0394", "0.0000", "0.0787", "All units are in inches"}},
    };
    // In the same order as the texts of a case, since the two lists are compared position by
    // position.
    const int ids[] = {kStockPassToolTextId, kStockPassFeedrateId, kStockPassPlungeRateId,
                       kStockPassRpmId,      kStockPassStepoverId, kStockPassStepdownId,
                       kStockPassDistanceId, kStockPassMaxDepthId, kStockPassUnitsId};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm ? "mm" : "inches");
        bvOpFace::Parameters record;
        std::vector<std::string> shown;
        std::string windowName, plungeTip;
        EXPECT_FALSE(RunDialog<CdlgFacingToolpath>(record, c.mm, [&](wxDialog* dialog) {
            windowName = dialog->GetName().utf8_string();
            plungeTip = dialog->FindWindow(kStockPassPlungeRateId)->GetToolTipText().utf8_string();
            for (int id : ids)
                shown.push_back(TextOf(dialog, id));
            // OK is refused for want of a tool and the dialog stays open, so Cancel is needed to
            // end it, and Run returns false.
            PressButton(dialog, wxID_OK);  // without a tool
            PressButton(dialog, wxID_CANCEL);
        }));
        EXPECT_EQ(shown, c.texts);
        EXPECT_EQ(windowName, "dialog");
        // A plunge rate of 0 is accepted: the field says what it does.
        EXPECT_EQ(plungeTip, "0 plunges at the Feedrate");
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"No tool selected");
        EXPECT_EQ(platform().shown[0].title, L"Error");
        // Emptied so that the next unit's pass counts its own message alone.
        platform().shown.clear();
    }
    // Created by class name, as the toolkit's registry offers it.
    wxObject* made = wxCreateDynamicObject("CdlgStockPrepToolpath");
    EXPECT_NE(dynamic_cast<CdlgStockPrepToolpath*>(made), nullptr);
    delete made;
}

TEST_F(StockPassDialogsGui, ChecksRunInOrderAndSelectTheRefusedField)
{
    struct Case {
        bool mm;
        int id;
        std::string text;
        std::wstring message;  // empty: accepted
    };
    // The limits are round numbers in each unit, not conversions of one another. A step down of 2
    // inches is accepted although the same length, 50.8 mm, is refused in millimetres; likewise 8
    // inches around the stock is accepted, which is 203.2 mm and above the limit of 200 mm. The
    // limits themselves are allowed, as "100" for the stepover shows.
    const Case cases[] = {
        {true, kStockPassRpmId, "99", L"RPM must be between '100' and '100000'"},
        {true, kStockPassRpmId, "fast", L"RPM must be between '100' and '100000'"},
        {true, kStockPassStepoverId, "0.5", L"Stepover must be between '1.0' and '100.0'"},
        {true, kStockPassStepoverId, "100", L""},
        {false, kStockPassStepdownId, "2", L""},
        {true, kStockPassStepdownId, "50.8", L"Step Down must be between '0.000' and '50.000'"},
        {false, kStockPassStepdownId, "2.01", L"Step Down must be between '0.0000' and '2.0000'"},
        {true, kStockPassStepdownId, "-0.1", L"Step Down must be between '0.000' and '50.000'"},
        {true, kStockPassStepdownId, "0", L""},
        // Text with no finite number is refused naming the field's range.
        {false, kStockPassStepdownId, "none", L"Step Down must be between '0.0000' and '2.0000'"},
        {true, kStockPassFeedrateId, "1e999", L"Feedrate must be between '1.000' and '10000.000'"},
        {true, kStockPassFeedrateId, "0.5", L"Feedrate must be between '1.000' and '10000.000'"},
        {false, kStockPassFeedrateId, "1500", L"Feedrate must be between '0.1000' and '1000.0000'"},
        {true, kStockPassPlungeRateId, "0", L""},
        {false, kStockPassPlungeRateId, "0", L""},
        {true, kStockPassPlungeRateId, "10000.1", L"Plunge Rate must be between '0.000' and '10000.000'"},
        {false, kStockPassPlungeRateId, "1000.1", L"Plunge Rate must be between '0.0000' and '1000.0000'"},
        {true, kStockPassFeedrateId, "0", L"Feedrate must be between '1.000' and '10000.000'"},
        // A comma where the user's separator is a point: told so.
        {true, kStockPassDistanceId, "200,5",
         L"Distance Around Stock must be between '0.000' and '200.000'\nThe decimal separator here is '.', not ','"},
        {false, kStockPassDistanceId, "8", L""},
        {true, kStockPassMaxDepthId, "75.01", L"Max Depth must be between '0.000' and '75.000'"},
        {false, kStockPassMaxDepthId, "3.01", L"Max Depth must be between '0.0000' and '3.0000'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform().shown.clear();
        bvOpFace::Parameters record;
        // A fresh record per case, with a tool, because without one OK would be refused for the
        // missing tool.
        record.tool = SixMillimetreTool();
        std::string selected;
        bool focused = false;
        const bool ok = RunDialog<CdlgFacingToolpath>(record, c.mm, [&](wxDialog* dialog) {
            Type(dialog, c.id, c.text);
            PressButton(dialog, wxID_OK);
            // Still modal means OK was refused. The selection and the focus are read before
            // Cancel, which is needed here because Run would otherwise not return.
            if (dialog->IsModal()) {
                auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(c.id));
                EXPECT_NE(field, nullptr);
                selected = field ? field->GetStringSelection().utf8_string() : std::string();
                focused = field && wxWindow::FindFocus() == field;
                PressButton(dialog, wxID_CANCEL);
            }
        });
        // An accepted text ends the dialog at OK with no message, so there is no selection to
        // check.
        if (c.message.empty()) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(platform().shown.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, c.message);
        // The whole refused text is selected and its field has the focus, so typing replaces it at
        // once.
        EXPECT_EQ(selected, c.text);
        EXPECT_TRUE(focused);
    }
}

TEST_F(StockPassDialogsGui, InchTextIsStoredInMillimetresAndTheStepoverAsALength)
{
    bvOpFace::Parameters record;
    record.tool = SixMillimetreTool();
    ASSERT_TRUE(RunDialog<CdlgFacingToolpath>(record, false, [](wxDialog* dialog) {
        // One inch is stored as 25.4 mm and the half inch of distance as 12.7 mm. The stepover is
        // typed as a percentage of the tool's diameter: 33.33 % of 6 mm is 1.9998 mm.
        Type(dialog, kStockPassStepdownId, "1");
        Type(dialog, kStockPassStepoverId, "33.33");
        Type(dialog, kStockPassDistanceId, "0.5");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_NEAR(record.stepdown, 25.4, 1e-9);
    EXPECT_NEAR(record.stepover, 1.9998, 1e-9);
    EXPECT_NEAR(record.extraDistance, 12.7, 1e-9);
    std::string stepover;
    // Opens again on the stored record: 1.9998 of 6 mm is 33.33 %, shown with one decimal as
    // "33.3".
    RunDialog<CdlgFacingToolpath>(record, false, [&](wxDialog* dialog) {
        stepover = TextOf(dialog, kStockPassStepoverId);
        PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(stepover, "33.3");
}

TEST_F(StockPassDialogsGui, TheToolButtonTakesTheProposalAndKeepsDistanceAndDepth)
{
    struct Case {
        double proposedStepoverMM;
        std::string shown;
        double storedMM;
    };
    // A library keeps no tool whose stepover lies beyond 1 to 100 % of it.
    const Case cases[] = {{3.0, "50.0", 3.0}, {6.0, "100.0", 6.0}, {0.06, "1.0", 0.06}};
    CToolLibrary& library = CBrenvik::GetInstance().GetDoc()->GetToolLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::shared_ptr<CTool> tool = SixMillimetreTool(c.proposedStepoverMM);
        ASSERT_TRUE(library.AddTool(tool));
        // The picker answers with an index into the library. The tool was added just above, so it
        // is the last one, however many the library held before.
        SetToolPickerDialog([&](wxWindow*, int) { return library.GetCount() - 1; });
        StockEdgePrepSettings record;
        std::vector<std::string> after;
        ASSERT_TRUE(RunDialog<CdlgStockPrepToolpath>(record, true, [&](wxDialog* dialog) {
            Type(dialog, kStockPassDistanceId, "5");
            Type(dialog, kStockPassMaxDepthId, "4.5");
            // Typed before the tool is picked and different from the tool's 800, so the field
            // shows whether the proposal replaced it. The distance and depth typed above must
            // survive the same step.
            Type(dialog, kStockPassFeedrateId, "1");
            PressButton(dialog, kStockPassToolButtonId);
            for (int id : {kStockPassToolTextId, kStockPassStepoverId, kStockPassRpmId, kStockPassFeedrateId,
                           kStockPassDistanceId, kStockPassMaxDepthId})
                after.push_back(TextOf(dialog, id));
            PressButton(dialog, wxID_OK);
        }));
        const std::vector<std::string> expected = {wxString(tool->GetLabel()).utf8_string(),
                                                   c.shown, "12345", "800.0", "5.000", "4.500"};
        EXPECT_EQ(after, expected);
        // Compares the pointers: the record holds the library's tool itself, not a copy.
        EXPECT_EQ(record.tool, tool);
        EXPECT_NEAR(record.stepover, c.storedMM, 1e-9);
        // The dialog has a single distance field, and OK writes it to both margins.
        EXPECT_EQ(record.xMargin, 5.0);
        EXPECT_EQ(record.yMargin, 5.0);
        EXPECT_EQ(record.maxDepth, 4.5);
        EXPECT_EQ(record.rpm, 12345);
    }
}

TEST_F(StockPassDialogsGui, StockEdgeMarginsAndEveryWayOfLeaving)
{
    StockEdgePrepSettings record;
    record.tool = SixMillimetreTool();
    // The margins differ so the test can tell which one the field shows: it is the x margin, 3.
    record.xMargin = 3.0;
    record.yMargin = 7.0;
    std::string shown;
    ASSERT_TRUE(RunDialog<CdlgStockPrepToolpath>(record, true, [&](wxDialog* dialog) {
        shown = TextOf(dialog, kStockPassDistanceId);
        // 250 is over the limit of 200, so the first OK is refused and the dialog stays open; the
        // second text is accepted and ends it.
        Type(dialog, kStockPassDistanceId, "250");
        PressButton(dialog, wxID_OK);
        Type(dialog, kStockPassDistanceId, "3");
        PressButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(shown, "3.000");
    // Was 7 before: accepting the one distance sets the y margin to the same value as the x
    // margin.
    EXPECT_EQ(record.yMargin, 3.0);
    ASSERT_EQ(platform().shown.size(), 1u);
    // Named as its label reads.
    EXPECT_EQ(platform().shown[0].message, L"Distance to Remove must be between '0.000' and '200.000'");

    const std::function<void(wxDialog*)> leaves[] = {
        [](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); },
        [](wxDialog* dialog) { dialog->Close(); },
        [](wxDialog* dialog) {
            // A dialog looks for Escape in the character hook event, which comes before normal key
            // handling, so that event is sent to it directly.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dialog);
            dialog->GetEventHandler()->ProcessEvent(escape);
        },
    };
    for (const auto& leave : leaves) {
        // A copy per way of leaving, so they start from the same record.
        StockEdgePrepSettings kept = record;
        EXPECT_FALSE(RunDialog<CdlgStockPrepToolpath>(kept, true, [&](wxDialog* dialog) {
            // An edit is pending when the dialog is left, and Run must still report that nothing
            // was accepted.
            Type(dialog, kStockPassFeedrateId, "555");
            leave(dialog);
        }));
    }
}

}  // namespace
