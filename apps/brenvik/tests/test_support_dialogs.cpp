// The support size dialog and the panel shown while supports are placed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app_test_support.h"
#include "commands/dlgSupportDimensions.h"
#include "dialog_driver.h"
#include "dialog_screenshot.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// A hundred-millionth of an inch, written in millimetres: 2.54e-7 mm.
constexpr double kHairMM = 1e-8 * 25.4;

// The position is that of the support's centre. With the model from 0 down to -20 and a height of
// 5, the top gives 0 - 2.5, the middle -10 and the bottom -20 + 2.5. The other choice takes the
// given length as it is, -0.5 inch or -12.7 mm. The tolerance of 1e-12 is far below the hair, so
// losing the hair would fail.
TEST(SupportPosition, EachAlignmentPlacesTheSupportOnTheModel)
{
    const Dimension top = Dimension::FromMM(0), bottom = Dimension::FromMM(-20);
    const Dimension height = Dimension::FromMM(5), other = Dimension::FromInch(-0.5);
    struct Case {
        int alignment;
        double expectedMM;
    } cases[] = {
        {kSupportTop, -2.5 - kHairMM},
        {kSupportMiddle, -10.0},
        {kSupportBottom, -17.5 + kHairMM},
        {kSupportOther, -12.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const Dimension z = SupportPositionZ(c.alignment, top, bottom, height, other);
        EXPECT_NEAR(z.GetMM(), c.expectedMM, 1e-12);
    }
    // The hair is real: a support at the top does not touch the model's top face.
    EXPECT_LT(SupportPositionZ(kSupportTop, top, bottom, height, other).GetMM(), -2.5);
    // An inch model keeps its unit through the arithmetic.
    const Dimension z = SupportPositionZ(kSupportBottom, Dimension::FromInch(1), Dimension::FromInch(0),
                                         Dimension::FromMM(2.54), other);
    // Half of 2.54 mm is 1.27 mm or 0.05 inch, added to a bottom at 0. The hair is 1e-8 in this
    // unit, without the factor of 25.4.
    EXPECT_TRUE(z.IsInch());
    EXPECT_NEAR(z.GetValue(), 0.05 + 1e-8, 1e-12);
}

TEST(SupportPosition, AStoredAlignmentIsHeldToTheFourChoices)
{
    // Values below the range go to its first choice and values above it to its last: -5 becomes 0,
    // 7 becomes 3.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto& [stored, held] : cases)
        EXPECT_EQ(ClampSupportAlignment(stored), held) << stored;
}

class SupportDialogsGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The recorder is shared by the whole test program, and its driver captures locals of a
        // test by reference. It is reset on both sides of a test so that none meets another's
        // driver or messages.
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }

    static wxTextCtrl* Field(wxDialog* dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }
    static void Choose(CdlgSupportDimensions* dialog, wxRadioButton* radio)
    {
        // Setting a radio button's value from code sends no event, so the event a click would send
        // is built and processed by hand. The update pass afterwards lets the dialog enable or
        // disable its fields for the new choice.
        radio->SetValue(true);
        wxCommandEvent chosen(wxEVT_RADIOBUTTON, radio->GetId());
        chosen.SetEventObject(radio);
        chosen.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(chosen);
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }
    // The height field is left, so its validator takes the typed text.
    static void TypeAndLeave(wxTextCtrl* field, const std::string& text)
    {
        // ChangeValue sends no text event, so the dialog learns of the new text only through the
        // focus event below.
        field->ChangeValue(text);
        wxFocusEvent left(wxEVT_KILL_FOCUS, field->GetId());
        left.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(left);
    }

    // Edit receives the first three and changes them on OK. A z of -1 matches none of the
    // positions computed from this model, so a z that was not written back is noticed.
    Dimension width = Dimension::FromMM(10), height = Dimension::FromMM(5), z = Dimension::FromMM(-1);
    const Dimension top = Dimension::FromMM(0), bottom = Dimension::FromMM(-20);
};

TEST_F(SupportDialogsGui, FirstUseSelectsTheMiddleAndAChosenPositionIsShownAndKept)
{
    CdlgSupportDimensions dialog(nullptr, 10018, "Support Dimensions", wxDefaultPosition, wxSize(400, 300),
                                 wxDEFAULT_DIALOG_STYLE);
    // Each flag starts at the opposite of what is expected, so a driver that never ran cannot
    // pass.
    bool middleFirst = false, otherEnabledAtFirst = true, otherEnabledWithOther = false;
    std::wstring topText, topTextAfterNewHeight;
    // This runs while Edit is showing the dialog, so it has to end with a press that closes it.
    // The results are kept in locals and checked once Edit has returned.
    ModalRecorder::Get().drive = [&](wxDialog*) {
        KeepDialogScreenshot(&dialog, "support_dimensions_dialog");
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        middleFirst = dialog.middleRadio->GetValue();
        otherEnabledAtFirst = dialog.otherText->IsEnabled();
        Choose(&dialog, dialog.otherRadio);
        otherEnabledWithOther = dialog.otherText->IsEnabled();
        Choose(&dialog, dialog.topRadio);
        topText = dialog.otherText->GetValue().ToStdWstring();
        // With a height of 8 the top position moves from -2.5 to -4, half the height below the
        // model's top at 0.
        TypeAndLeave(Field(&dialog, CdlgSupportDimensions::kHeightId), "8");
        Choose(&dialog, dialog.topRadio);
        topTextAfterNewHeight = dialog.otherText->GetValue().ToStdWstring();
        PressButton(&dialog, wxID_OK);
    };
    EXPECT_EQ(dialog.Edit(width, height, z, top, bottom), wxID_OK);
    EXPECT_TRUE(middleFirst);
    EXPECT_FALSE(otherEnabledAtFirst);
    EXPECT_TRUE(otherEnabledWithOther);
    EXPECT_EQ(topText, L"-2.5000 mm");
    EXPECT_EQ(topTextAfterNewHeight, L"-4.0000 mm");
    EXPECT_NEAR(height.GetMM(), 8, 1e-12);
    EXPECT_NEAR(width.GetMM(), 10, 1e-12);
    // The field shows four decimals, where the hair disappears, but the returned position still
    // has it: z is not read back from the rounded text.
    EXPECT_NEAR(z.GetMM(), -4 - kHairMM, 1e-12);
    int stored = -1;
    EXPECT_TRUE(prefs.GetInt("SupportAlignment", stored));
    EXPECT_EQ(stored, kSupportTop);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}

TEST_F(SupportDialogsGui, AStoredSevenSelectsOtherWhoseFieldMustHoldAFiniteLength)
{
    // The stored 7 is held to 3, which selects the other position and enables its field.
    prefs.SetInt("SupportAlignment", 7);
    CdlgSupportDimensions dialog(nullptr, 10018, "Support Dimensions", wxDefaultPosition, wxSize(400, 300),
                                 wxDEFAULT_DIALOG_STYLE);
    bool otherChosen = false, openAfterRefusal = false;
    ModalRecorder::Get().drive = [&](wxDialog*) {
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        otherChosen = dialog.otherRadio->GetValue() && dialog.otherText->IsEnabled();
        dialog.otherText->ChangeValue("1e999");
        PressButton(&dialog, wxID_OK);
        // Read between the two presses: the refused OK must leave the dialog modal, or there would
        // be nothing left to correct.
        openAfterRefusal = dialog.IsModal();
        dialog.otherText->ChangeValue("-3 mm");
        PressButton(&dialog, wxID_OK);
    };
    EXPECT_EQ(dialog.Edit(width, height, z, top, bottom), wxID_OK);
    EXPECT_TRUE(otherChosen);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Validation conflict");
    EXPECT_NEAR(z.GetMM(), -3, 1e-12);
    int stored = -1;
    prefs.GetInt("SupportAlignment", stored);
    // Accepting the dialog replaces the stored 7 with the choice it was held to.
    EXPECT_EQ(stored, kSupportOther);
}

TEST_F(SupportDialogsGui, BadLengthsKeepTheDialogOpenAndCancelChangesNothing)
{
    // A length that overflowed in the preferences file, handed in as it is.
    height = Dimension::FromMM(std::numeric_limits<double>::infinity());
    CdlgSupportDimensions dialog(nullptr, 10018, "Support Dimensions", wxDefaultPosition, wxSize(400, 300),
                                 wxDEFAULT_DIALOG_STYLE);
    int refusals = 0;
    ModalRecorder::Get().drive = [&](wxDialog*) {
        // The first OK is pressed with the infinite height untouched, which is the first refusal.
        PressButton(&dialog, wxID_OK);
        refusals += dialog.IsModal();
        // The height is made good before the widths are tried, so each further refusal is due to
        // the width alone. The four widths bring the count to five.
        Field(&dialog, CdlgSupportDimensions::kHeightId)->ChangeValue("5");
        for (const char* width : {"0", "-2", "1e999", "abc"}) {
            Field(&dialog, CdlgSupportDimensions::kWidthId)->ChangeValue(width);
            PressButton(&dialog, wxID_OK);
            refusals += dialog.IsModal();
        }
        // Another position is chosen just before Cancel, so a choice saved too early would show up
        // in the preferences.
        Choose(&dialog, dialog.bottomRadio);
        PressButton(&dialog, wxID_CANCEL);
    };
    const Dimension oldWidth = width, oldZ = z;
    EXPECT_EQ(dialog.Edit(width, height, z, top, bottom), wxID_CANCEL);
    EXPECT_EQ(refusals, 5);
    // The caller's height is still infinite: the 5 typed into the field was dropped with the rest.
    EXPECT_TRUE(std::isinf(height.GetMM()));
    EXPECT_EQ(width.GetMM(), oldWidth.GetMM());
    EXPECT_EQ(z.GetMM(), oldZ.GetMM());
    int stored = -1;
    prefs.GetInt("SupportAlignment", stored);
    EXPECT_EQ(stored, kSupportMiddle);  // made on opening, not changed by Cancel
}

TEST_F(SupportDialogsGui, TheAddSupportsPanelExplainsAndHidesOnDone)
{
    auto* panel = new CdlgAddSupports(nullptr, 10016, "Add Supports", wxDefaultPosition, wxSize(400, 300),
                                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);
    auto* text = dynamic_cast<wxStaticText*>(panel->FindWindow(wxID_STATIC));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Click the area surrounding the \ngeometry below to add supports.\n\nRight-click "
                                "anywhere to delete the \nlast support");
    EXPECT_EQ(panel->FindWindow(CdlgAddSupports::kDoneId)->GetLabel(), "Done");
    panel->Show();
    KeepDialogScreenshot(panel, "add_supports_panel");
    PressButton(panel, CdlgAddSupports::kDoneId);
    // Done only hides the panel. It still exists, so the test destroys it, and the pump lets the
    // toolkit carry out the delayed deletion.
    EXPECT_FALSE(panel->IsShown());
    panel->Destroy();
    PumpUntilIdleAndDeleted();
}

TEST_F(SupportDialogsGui, BothDialogsAreMadeByClassName)
{
    for (const char* name : {"CdlgSupportDimensions", "CdlgAddSupports"}) {
        // The name is looked up in the toolkit's class table and gives null if the class is not
        // registered there. The object comes from the default constructor and has no native window
        // yet, so a plain delete is enough.
        wxObject* made = wxCreateDynamicObject(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_NE(dynamic_cast<wxDialog*>(made), nullptr);
        delete made;
    }
}

}  // namespace
