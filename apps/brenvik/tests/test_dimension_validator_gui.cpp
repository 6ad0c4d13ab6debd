// The length validator on real text fields of a shown dialog, driven by keys
// and clicks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "DimensionValidator.h"
#include "bv/InternalCheck.h"
#include "app_test_support.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// A dialog with a millimetre field, an inch field and a plain field, and a
// record of the update-UI events that reach it.
class LengthDialog {
public:
    // The validators are given the addresses of these two lengths, so both must outlive the
    // dialog. A test reads them directly to see what a field stored.
    Dimension mm = Dimension::FromMM(1);
    Dimension inch = Dimension::FromInch(1);

    LengthDialog()
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "Lengths", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The ids matter: a field's update event is recognised by its id, 701 here and 702 for the
        // inch field. The creation order is also the Tab order that the tests rely on.
        mmField = new wxTextCtrl(dialog, 701, "", wxDefaultPosition, wxSize(200, -1), 0, CDimensionValidator(&mm));
        inchField = new wxTextCtrl(dialog, 702, "", wxDefaultPosition, wxSize(200, -1), 0, CDimensionValidator(&inch));
        plain = new wxTextCtrl(dialog, 703, "plain", wxDefaultPosition, wxSize(200, -1));
        for (wxWindow* w : {static_cast<wxWindow*>(mmField), static_cast<wxWindow*>(inchField),
                            static_cast<wxWindow*>(plain)})
            sizer->Add(w, 0, wxALL, 5);
        dialog->SetSizerAndFit(sizer);
        // Only the validator's own update events, not the idle ones, are counted.
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
        dialog->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { updates.push_back(e.GetId()); });
        dialog->TransferDataToWindow();
        dialog->Show();
        WaitUntilShown(dialog);
        // Puts the focus in the field without a length, so that entering a length field afterwards
        // is a real change of focus.
        ClickWindow(plain);
    }
    ~LengthDialog()
    {
        // The mode is a static setting shared by the whole program, so it is put back for the
        // tests that follow.
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
        // Gone before the lengths it is bound to.
        dialog->Destroy();
        // Destroy() may leave the deletion of a top-level window to idle time. Pumping here
        // finishes it while mm and inch still exist, as members die only after this body.
        PumpUntilIdle();
    }

    // Enters the field, replaces its text as typed and leaves it; the dialog
    // must hear of the blur with the field's id.
    void TypeAndLeave(wxTextCtrl* field, const std::string& text)
    {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(FocusWindow(field));
        field->SelectAll();
        TypeText(text);
        // Cleared just before the blur, so that events from entering or typing do not count and
        // exactly one id is expected.
        updates.clear();
        ASSERT_TRUE(FocusWindow(plain));
        EXPECT_EQ(updates, std::vector<int>{field->GetId()}) << text;
    }
    CDimensionValidator* ValidatorOf(wxTextCtrl* field)
    {
        return static_cast<CDimensionValidator*>(field->GetValidator());
    }
    // Gives 0 for a bare caret. The tests compare it with GetLastPosition() to tell that the whole
    // text is selected.
    long SelectionLength(wxTextCtrl* field)
    {
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        return to - from;
    }

    // Plain pointers, not owners: the fields belong to the dialog as their parent, and the
    // destructor destroys the dialog.
    wxDialog* dialog;
    wxTextCtrl* mmField;
    wxTextCtrl* inchField;
    wxTextCtrl* plain;
    std::vector<int> updates;
};

}  // namespace

TEST(DimensionValidatorGui, FieldsShowTheirLengthsInCanonicalForm)
{
    // Both lengths start at 1, which shows the two forms side by side: three decimals for
    // millimetres, four for inches.
    LengthDialog d;
    EXPECT_EQ(d.mmField->GetValue(), "1.000 mm");
    EXPECT_EQ(d.inchField->GetValue(), "1.0000 in");
}

TEST(DimensionValidatorGui, EveryKeyIsKeptAsTyped)
{
    LengthDialog d;
    ASSERT_TRUE(FocusWindow(d.mmField));
    d.mmField->Clear();
    // The text is judged whole when it is left or checked, never shortened as it is typed.
    TypeText("+x(");
    EXPECT_EQ(d.mmField->GetValue(), "+x(");
    d.mmField->Clear();
    TypeText("-1,5 In");
    EXPECT_EQ(d.mmField->GetValue(), "-1,5 In");
    TypeText("mM9.");
    // The new keys land after the old text, since nothing was cleared in between.
    EXPECT_EQ(d.mmField->GetValue(), "-1,5 InmM9.");

    // Editing keys still work.
    PressKey(WXK_BACK);
    // From here each key changes one thing: Backspace takes the final dot, Home and Delete take
    // the leading minus, and Right steps past the 1, so that the typed 2 makes "12,5".
    EXPECT_EQ(d.mmField->GetValue(), "-1,5 InmM9");
    PressKey(WXK_HOME);
    PressKey(WXK_DELETE);
    EXPECT_EQ(d.mmField->GetValue(), "1,5 InmM9");
    PressKey(WXK_RIGHT);
    TypeText("2");
    EXPECT_EQ(d.mmField->GetValue(), "12,5 InmM9");
    PressKey('A', wxMOD_CONTROL);
    EXPECT_EQ(d.SelectionLength(d.mmField), d.mmField->GetLastPosition());
    // The inch field was created right after the millimetre field, so Tab goes there, even though
    // the text left behind is no length.
    PressKey(WXK_TAB);
    EXPECT_TRUE(WaitFor([&] { return d.inchField->HasFocus(); }));
}

TEST(DimensionValidatorGui, EnteringSelectsAllAndTheSecondClickPlacesTheCaret)
{
    LengthDialog d;
    ASSERT_TRUE(FocusWindow(d.plain));
    ClickWindow(d.inchField, wxPoint(5, d.inchField->GetClientSize().y / 2));
    ASSERT_TRUE(WaitFor([&] { return d.inchField->HasFocus(); }));
    EXPECT_EQ(d.SelectionLength(d.inchField), d.inchField->GetLastPosition());
    // Far enough from the first click not to count as a double click.
    ClickWindow(d.inchField, wxPoint(60, d.inchField->GetClientSize().y / 2));
    // The field already has the focus, so this click must leave a caret and not select all again.
    EXPECT_EQ(d.SelectionLength(d.inchField), 0);

    // Focus from the keyboard selects all too.
    ASSERT_TRUE(FocusWindow(d.plain));
    // Shift+Tab goes backwards from the plain field to the one created before it, the inch field.
    PressKey(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor([&] { return d.inchField->HasFocus(); }));
    EXPECT_EQ(d.SelectionLength(d.inchField), d.inchField->GetLastPosition());
}

TEST(DimensionValidatorGui, LeavingAFieldRewritesAValidLength)
{
    LengthDialog d;
    // A number without a unit takes the unit of the field's length, so "5" is stored as 5 mm and
    // "0.25" below as 0.25 in.
    d.TypeAndLeave(d.mmField, "5");
    EXPECT_EQ(d.mmField->GetValue(), "5.000 mm");
    EXPECT_TRUE(d.mm.IsMM());
    EXPECT_EQ(d.mm.GetValue(), 5);

    d.TypeAndLeave(d.inchField, "0.25");
    EXPECT_EQ(d.inchField->GetValue(), "0.2500 in");
    EXPECT_EQ(d.inch.GetValue(), 0.25);

    // A typed unit wins over the field's.
    d.TypeAndLeave(d.mmField, "2 in");
    EXPECT_TRUE(d.mm.IsInch());
    EXPECT_EQ(d.mm.GetValue(), 2);
    // The bound length has itself become an inch length, so the field now shows four decimals.
    EXPECT_EQ(d.mmField->GetValue(), "2.0000 in");

}

TEST(DimensionValidatorGui, InvalidTextIsMarkedUntilCorrected)
{
    LengthDialog d;
    // Read before the first failure, to compare with the colour once the text is corrected.
    const wxColour normal = d.mmField->GetBackgroundColour();
    d.TypeAndLeave(d.mmField, "1,2,3");
    EXPECT_EQ(d.mmField->GetValue(), "1,2,3");
    EXPECT_EQ(d.mmField->GetBackgroundColour(), wxColour(255, 255, 140));
    // Text that is no length stays in the field for the user to mend, and the bound length keeps
    // its earlier 1 mm.
    EXPECT_EQ(d.mm.GetMM(), 1);

    // A second failure keeps the colour remembered from before the first.
    d.TypeAndLeave(d.mmField, "5 xi");
    EXPECT_EQ(d.mmField->GetBackgroundColour(), wxColour(255, 255, 140));
    d.TypeAndLeave(d.mmField, "3");
    EXPECT_EQ(d.mmField->GetValue(), "3.000 mm");
    EXPECT_EQ(d.mmField->GetBackgroundColour(), normal);
    EXPECT_EQ(d.mm.GetMM(), 3);
}

TEST(DimensionValidatorGui, ValidateRefusesWithTheRightWords)
{
    struct Case {
        const char* policy;  // "positive", "zero", "" or "range"
        // With a name, the message opens with it; with an empty one, the typed text in double
        // quotes takes its place, as the two "0" rows show.
        const char* name;
        const char* text;
        const wchar_t* message;  // null: accepted
    };
    // The accepted rows mark the edges: 0 passes "zero" but not "positive", a negative length
    // passes when there is no policy, and 10 passes the range 1 to 10, so its upper end is
    // included.
    const Case cases[] = {
        {"positive", "Flute Diameter", "0", L"Flute Diameter value must be greater than zero."},
        {"positive", "", "0", L"\"0\" value must be greater than zero."},
        {"positive", "Flute Diameter", "abc", L"Flute Diameter 'abc' value must be greater than zero."},
        {"positive", "", "0.5 in", nullptr},
        {"zero", "", "0", nullptr},
        {"zero", "", "-1", L"\"-1\" value must be zero or greater."},
        {"", "", "abc", L"'abc' is not a dimension"},
        {"", "", "-5 mm", nullptr},
        {"range", "", "12", L"'12' should be between 1.0000 and 10.0000"},
        {"range", "", "10", nullptr},
    };
    for (const Case& c : cases) {
        // Drops the boxes recorded for the previous row; the count of exactly one below depends on
        // it.
        ModalRecorder::Get().Reset();
        LengthDialog d;
        Dimension value = Dimension::FromMM(1);
        const std::string policy = c.policy;
        CDimensionValidator validator = policy == "positive" ? MakePositiveDimValidator(&value, c.name)
                                        : policy == "zero"   ? MakePositiveOrZeroDimValidator(&value, c.name)
                                        : policy == "range"  ? CDimensionValidator(1, 10, &value)
                                                             : CDimensionValidator(&value);
        // The window keeps its own clone of the validator, so the local one may go at the end of
        // the pass.
        d.mmField->SetValidator(validator);
        d.inchField->Disable();  // its text is no length, but it is disabled
        d.inchField->ChangeValue("nonsense");
        // The focus is moved away before the text is set, so no blur judges or rewrites it and
        // Validate() is the first to see it. It also makes the later focus check meaningful, since
        // the refusal itself must bring the focus to the field.
        ASSERT_TRUE(FocusWindow(d.plain));
        d.mmField->ChangeValue(c.text);

        const bool accepted = d.dialog->Validate();
        auto& shown = ModalRecorder::Get().shown;
        // An accepted row must also be silent, and continue skips the checks on a box that was
        // never shown.
        if (!c.message) {
            EXPECT_TRUE(accepted) << c.text;
            EXPECT_TRUE(shown.empty()) << c.text;
            continue;
        }
        EXPECT_FALSE(accepted) << c.text;
        // Must hold before shown[0] is read.
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].message, c.message);
        EXPECT_EQ(shown[0].caption, L"Validation conflict");
        EXPECT_TRUE(shown[0].style & wxICON_EXCLAMATION);
        EXPECT_EQ(shown[0].parent, d.dialog);
        EXPECT_TRUE(WaitFor([&] { return d.mmField->HasFocus(); })) << c.text;
        // The refused text is selected whole, so typing replaces it.
        EXPECT_EQ(d.SelectionLength(d.mmField), d.mmField->GetLastPosition()) << c.text;
    }
}

namespace {
// RecordCheck is a free function with no object to write to, so what it hears is collected at
// namespace scope and cleared before use.
std::vector<std::string> g_checks;
void RecordCheck(const char* text, const char*, int) { g_checks.push_back(text); }
}  // namespace

TEST(DimensionValidatorGui, AnUnsetLengthIsAnInternalCheckNotACrash)
{
    LengthDialog d;
    // Default-made, so it holds no length, unlike those from FromMM or FromInch.
    Dimension unset;
    d.mmField->SetValidator(CDimensionValidator(&unset));
    g_checks.clear();
    const InternalCheckListener previous = SetInternalCheckListener(RecordCheck);
    // Called on the validator directly, so the listener is in place for this one transfer only.
    EXPECT_FALSE(d.mmField->GetValidator()->TransferToWindow());
    // Put back before the expectations, so later checks reach the earlier listener again.
    SetInternalCheckListener(previous);
    EXPECT_EQ(g_checks, std::vector<std::string>{"bound length is set"});
    // The failed transfer wrote nothing: the text is still what the constructor's transfer put
    // there.
    EXPECT_EQ(d.mmField->GetValue(), "1.000 mm");
}

TEST(DimensionValidatorGui, ADialogGoingAwayLeavesItsLengthsAlone)
{
    // Declared before the dialog and alive until the test ends, so it can be read after the dialog
    // has gone.
    Dimension length = Dimension::FromMM(1);
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Going");
    auto* field = new wxTextCtrl(dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 CDimensionValidator(&length));
    dialog->TransferDataToWindow();
    dialog->Show();
    ASSERT_TRUE(WaitUntilShown(dialog));
    ClickWindow(dialog, wxPoint(1, 1));
    ASSERT_TRUE(FocusWindow(field));
    // "7" would be a valid length if the field were left in the usual way. It is still unjudged
    // and the field still has the focus when the dialog is destroyed, so a validator that stored
    // it while closing would turn the 1 into 7.
    field->ChangeValue("7");
    dialog->Destroy();
    PumpUntilIdle();
    EXPECT_EQ(length.GetMM(), 1);
}
