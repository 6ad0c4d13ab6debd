// The form-field helpers on real controls in a shown window.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "app_test_support.h"
#include "bv/str.h"
#include "comma_locale.h"
#include "gui/BitmapFromResource.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"
#include "hostile_numbers.h"
#include "typed_number_oracle.h"
#include "log_capture.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

// A shown window with one control of each kind, and a count of the text
// field's change events.
class FormWindow {
public:
    // The controls are children of the frame, so wx owns them and this class holds only plain
    // pointers to them. The two choice entries give "off" index 0 and "on" index 1, which the
    // tests of boolean choices rely on.
    FormWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Form");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        text = new wxTextCtrl(frame, wxID_ANY, "start");
        other = new wxTextCtrl(frame, wxID_ANY, "other");
        label = new wxStaticText(frame, wxID_ANY, "label");
        choice = new wxChoice(frame, wxID_ANY);
        choice->Append("off");
        choice->Append("on");
        check = new wxCheckBox(frame, wxID_ANY, "box");
        bitmap = new wxStaticBitmap(frame, wxID_ANY, wxNullBitmap);
        // The list type is spelled out because the pointers have different classes, and a bare
        // braced list would have no common type to deduce.
        for (wxWindow* w : std::initializer_list<wxWindow*>{text, other, label, choice, check, bitmap})
            sizer->Add(w, 0, wxALL, 2);
        frame->SetSizerAndFit(sizer);
        // Bound after the field received "start", so the count begins with what a test does. The
        // handler captures this, so a copy of the object would still count into the original.
        text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ++textEvents; });
        frame->Show();
        WaitUntilShown(frame);
    }
    // Destroying the frame takes its child controls with it. Destroy() is used in place of delete
    // because wx may still hold pending events for a top-level window.
    ~FormWindow() { frame->Destroy(); }

    std::wstring Text() const { return text->GetValue().ToStdWstring(); }
    // ChangeValue() raises no wxEVT_TEXT, so preparing input leaves textEvents alone. No key
    // events are sent either; the text simply appears in the field.
    void Type(const wchar_t* value) { text->ChangeValue(value); }

    wxFrame* frame;
    wxTextCtrl* text;
    wxTextCtrl* other;
    wxStaticText* label;
    wxChoice* choice;
    wxCheckBox* check;
    wxStaticBitmap* bitmap;
    int textEvents = 0;
};

// Run by both the plain and the comma-locale test, so the same literals show that the setters do
// not follow the C locale.
void ExpectDisplayTexts(FormWindow& w)
{
    // The length is given in millimetres whatever the flag says; the flag picks the unit shown.
    // With -1 decimals the unit decides: three for millimetres, four for inches, so 25.4 reads
    // 25.400 or 1.0000.
    SetDimensionText(w.text, 25.4, true, -1);
    EXPECT_EQ(w.Text(), L"25.400");
    SetDimensionText(w.text, 25.4, false, -1);
    EXPECT_EQ(w.Text(), L"1.0000");
    SetDimensionText(w.text, 12.5, true, 2);
    EXPECT_EQ(w.Text(), L"12.50");
    SetDimensionText(w.text, 0.000004, true, -1);
    EXPECT_EQ(w.Text(), L"0.000");
    // Rounded to three decimals this would be -0.000; a dimension drops the sign.
    SetDimensionText(w.text, -0.0001, true, -1);
    EXPECT_EQ(w.Text(), L"0.000");
    // A plain number field, unlike the dimension above, keeps the sign of a value that rounds to
    // zero.
    SetNumberText(w.text, -0.0004, 3);
    EXPECT_EQ(w.Text(), L"-0.000");
    SetNumberText(w.text, 2.5, -1);
    EXPECT_EQ(w.Text(), L"2.500");
    SetIntegerText(w.text, -12);
    EXPECT_EQ(w.Text(), L"-12");
    SetDimensionLabelWithUnit(w.label, 50.8, false, -1);
    EXPECT_EQ(w.label->GetLabel(), "2.0000 in");
    SetDimensionLabel(w.label, 1, true, 1);
    EXPECT_EQ(w.label->GetLabel(), "1.0");
}

}  // namespace

TEST(FormFieldsGui, SettersShowTheDisplayTexts)
{
    FormWindow w;
    ExpectDisplayTexts(w);
}

// GoogleTest wants one fixture class per suite, so the locale tests need a suite name apart from
// the plain FormFieldsGui tests.
class FormFieldsGuiCommaLocale : public CommaLocale {};

TEST_F(FormFieldsGuiCommaLocale, SettersShowTheSameTextsUnderACommaLocale)
{
    FormWindow w;
    ExpectDisplayTexts(w);
    double mm = 0;
    // Reading must ignore the locale too: 1.5 in is 1.5 * 25.4 = 38.1 mm. A reader that took the
    // comma as its separator would stop after the 1.
    w.Type(L"1.5");
    GetDimensionFromText(w.text, mm, false);
    EXPECT_DOUBLE_EQ(mm, 38.1);
    w.Type(L"2.5");
    GetDimensionFromText(w.text, mm, true);
    EXPECT_EQ(mm, 2.5);
}

TEST(FormFieldsGui, SettersAreQuiet)
{
    FormWindow w;
    // Runs one setter on a field that was given a selection and a modified mark beforehand, so
    // that clearing them can be observed. It then checks that no change event came, that the
    // selection has collapsed and, where asked, that the mark is gone.
    const auto expectQuiet = [&](const char* what, const auto& set, bool resetsModified) {
        w.text->SetSelection(0, 2);
        w.text->MarkDirty();
        const int before = w.textEvents;
        set();
        EXPECT_EQ(w.textEvents, before) << what;
        if (resetsModified) {
            EXPECT_FALSE(w.text->IsModified()) << what;
        }
        long from = 0, to = 0;
        w.text->GetSelection(&from, &to);
        EXPECT_EQ(from, to) << what;
    };
    expectQuiet("dimension", [&] { SetDimensionText(w.text, 3, true, -1); }, true);
    expectQuiet("number", [&] { SetNumberText(w.text, 3, 2); }, true);
    expectQuiet("integer", [&] { SetIntegerText(w.text, 3); }, true);
    expectQuiet("narrow", [&] { SetTextValue(w.text, std::string("caf\xc3\xa9")); }, true);
    EXPECT_EQ(w.Text(), L"caf\u00e9");
    // The modified mark is not checked for the wide overload, hence the false.
    expectQuiet("wide", [&] { SetTextValue(w.text, std::wstring(L"wide")); }, false);
    EXPECT_EQ(w.Text(), L"wide");
    // The ordinary setter does raise the event: the counter works.
    const int before = w.textEvents;
    w.text->SetValue("loud");
    EXPECT_GT(w.textEvents, before);
}

TEST(FormFieldsGui, ReadersTakeTheWholeTextAndRefuseTextThatIsNoFiniteNumber)
{
    FormWindow w;
    double mm = 9;
    // The other separator is refused, not guessed at.
    w.Type(L"1,5");
    // On refusal the reader overwrites the old 9 with NaN instead of leaving it, so a caller that
    // ignores the result cannot go on with a stale length.
    EXPECT_FALSE(GetDimensionFromText(w.text, mm, false));
    EXPECT_TRUE(std::isnan(mm));
    w.Type(L"1.5");
    EXPECT_TRUE(GetDimensionFromText(w.text, mm, false));
    EXPECT_DOUBLE_EQ(mm, 1.5 * 25.4);
    // Leading blanks and an exponent are accepted: -3.5e1 is -35, with no conversion in a
    // millimetre field.
    w.Type(L"  -3.5e1");
    EXPECT_TRUE(GetDimensionFromText(w.text, mm, true));
    EXPECT_EQ(mm, -35);
    w.Type(L"2 mm");  // a typed unit wins over the field's
    EXPECT_TRUE(GetDimensionFromText(w.text, mm, false));
    EXPECT_DOUBLE_EQ(mm, 2);
    // Refused are a fraction, a mix of both separators, an unknown unit, a value below the
    // smallest normal double (about 2.2e-308) and hexadecimal notation.
    for (const wchar_t* text : {L"3/4", L"1.500,5", L"2 xy", L"1e-320", L"0x1p4"}) {
        w.Type(text);
        EXPECT_FALSE(GetDimensionFromText(w.text, mm, true));
        EXPECT_TRUE(std::isnan(mm));
    }
    w.Type(L"abc");
    EXPECT_FALSE(GetDimensionFromText(w.text, mm, true));
    EXPECT_TRUE(std::isnan(mm));

    // An integer field gives a value no range admits for anything but a whole number.
    int n = 5;
    // Even "12abc" stores kNoTypedInteger and not the leading 12, which is stricter than
    // ReadIntegerText. 99999999999 is whole but does not fit a 32-bit int.
    for (const wchar_t* text : {L"12abc", L"x", L"99999999999", L"2.5", L""}) {
        w.Type(text);
        EXPECT_FALSE(GetIntegerFromText(w.text, n));
        EXPECT_EQ(n, kNoTypedInteger);
    }
    // The value has to be whole, not its spelling: 1e3 is read as 1000.
    w.Type(L"1e3");
    EXPECT_TRUE(GetIntegerFromText(w.text, n));
    EXPECT_EQ(n, 1000);
    w.Type(L" -4");
    EXPECT_TRUE(GetIntegerFromText(w.text, n));
    EXPECT_EQ(n, -4);

    std::string narrow;
    w.Type(L"caf\u00e9");
    EXPECT_TRUE(GetTextValue(w.text, narrow));
    EXPECT_EQ(narrow, "caf\xc3\xa9");
}

TEST(FormFieldsGui, ChoicesAndCheckBoxes)
{
    FormWindow w;
    bool flag = true;
    // With nothing selected the boolean reader still succeeds and gives false, while the index
    // reader fails and gives -1. Both variables start at other values so that the writes show.
    w.choice->SetSelection(wxNOT_FOUND);
    EXPECT_TRUE(GetBoolFromChoice(w.choice, flag));
    EXPECT_FALSE(flag);
    int index = 7;
    EXPECT_FALSE(GetChoiceSelection(w.choice, index));
    EXPECT_EQ(index, -1);
    SetChoiceFromBool(w.choice, true);
    EXPECT_TRUE(GetBoolFromChoice(w.choice, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(GetChoiceSelection(w.choice, index));
    EXPECT_EQ(index, 1);
    SetChoiceSelection(w.choice, 0);
    GetBoolFromChoice(w.choice, flag);
    EXPECT_FALSE(flag);
    SetCheckBoxValue(w.check, true);
    GetCheckBoxValue(w.check, flag);
    EXPECT_TRUE(flag);
    SetUnitsCaption(w.label, false);
    EXPECT_EQ(w.label->GetLabel(), "All units are in inches");
    SetRateUnitLabel(w.label, true);
    EXPECT_EQ(w.label->GetLabel(), "mm/min");
    SetLengthUnitLabel(w.label, false);
    EXPECT_EQ(w.label->GetLabel(), "in");
}

// Supplies platform(), whose shown list records each message box a failed check raises.
class RangeChecksGui : public AppTest {};

TEST_F(RangeChecksGui, AFailedCheckReportsThenSelectsTheField)
{
    FormWindow w;
    // Focus starts on the other field, so finding it on the checked field later must be the work
    // of the check.
    ASSERT_TRUE(FocusWindow(w.other));
    w.Type(L"0.5");
    // The check judges the number passed in, which is in millimetres: 0.5 mm is about 0.0197 in,
    // below 0.1. The first pair of limits serves millimetres and the second inches. The text in
    // the field matters only for the selection.
    EXPECT_FALSE(CheckDimensionRange(w.text, 0.5, false, 1, 10000, 0.1, 1000, L"Feedrate"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(platform().shown[0].message, L"Feedrate must be between '0.1000' and '1000.0000'");
    // Focus may arrive only once events have been processed, so it is waited for and not read at
    // once.
    EXPECT_TRUE(WaitFor([&] { return w.text->HasFocus(); }));
    long from = 0, to = 0;
    w.text->GetSelection(&from, &to);
    // The whole text, characters 0 to 3, is selected, so the next typing replaces it.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 3);

    // Focus is moved away again to make the last wait meaningful. The list of messages is not
    // cleared, so these three checks bring it to four.
    ASSERT_TRUE(FocusWindow(w.other));
    EXPECT_FALSE(CheckIntegerRange(w.text, 0, 1, 99, L"Tool Number"));
    EXPECT_FALSE(CheckPositiveDimension(w.text, 0, true, L"Depth"));
    EXPECT_FALSE(CheckNumberRange(w.text, 7, 1, 0, 5, L"Ratio"));
    ASSERT_EQ(platform().shown.size(), 4u);
    EXPECT_EQ(platform().shown[1].message, L"Tool Number must be between '1' and '99'");
    EXPECT_EQ(platform().shown[2].message, L"Depth must be greater than zero");
    EXPECT_EQ(platform().shown[3].message, L"Ratio must be between '0.0' and '5.0'");
    EXPECT_TRUE(WaitFor([&] { return w.text->HasFocus(); }));
}

TEST_F(RangeChecksGui, APassingCheckSaysNothingAndLeavesTheFocus)
{
    FormWindow w;
    ASSERT_TRUE(FocusWindow(w.other));
    // 2.54 mm is exactly the lower limit of 0.1 in and 99 is the upper limit of the next check;
    // both limits belong to the range.
    EXPECT_TRUE(CheckDimensionRange(w.text, 25.4 * 0.1, false, 1, 10000, 0.1, 1000, L"Feedrate"));
    EXPECT_TRUE(CheckIntegerRange(w.text, 99, 1, 99, L"Tool Number"));
    EXPECT_TRUE(CheckPositiveDimension(w.text, 0.001, true, L"Depth"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_TRUE(w.other->HasFocus());
}

// Every hostile text either reads as a finite value or answers false with NaN,
// which the range check that follows refuses, naming the field and its range.
TEST_F(RangeChecksGui, HostileNumbersAreRefusedOrFinite)
{
    FormWindow w;
    for (const HostileNumber& h : HostileNumbers()) {
        SCOPED_TRACE(h.label);
        w.text->ChangeValue(wxString::FromUTF8(h.text));
        for (bool isMM : {true, false}) {
            // A finite start value inside the range, so a reader that refused the text but left
            // the value untouched would be caught by the isfinite comparison.
            double mm = 7;
            const bool read = GetDimensionFromText(w.text, mm, isMM);
            // 1e308 inches is no finite number of millimetres.
            EXPECT_EQ(read, !NoTypedNumber(h.text) && !(h.text == "1e308" && !isMM));
            EXPECT_EQ(read, std::isfinite(mm));
            // Both units and all texts share one list of messages, so it is emptied before each
            // check to let the count of one hold.
            platform().shown.clear();
            // The value is in millimetres in both cases, so the inch limit of 400 becomes 10160 mm
            // before it is compared.
            const bool inRange = read && mm >= 0 && mm <= (isMM ? 10000 : 400 * 25.4);
            EXPECT_EQ(CheckDimensionRange(w.text, mm, isMM, 0, 10000, 0, 400, L"Depth"), inRange);
            if (!inRange) {
                ASSERT_EQ(platform().shown.size(), 1u);
                EXPECT_EQ(RangeLine(platform().shown[0].message), isMM ? L"Depth must be between '0.000' and '10000.000'"
                                                            : L"Depth must be between '0.0000' and '400.0000'");
            }
        }
        // No unit is applied to a plain number, so 1e308 stays finite here and needs no exception
        // like the one for inches.
        double value = 7;
        const bool read = GetNumberFromText(w.text, value);
        EXPECT_EQ(read, !NoTypedNumber(h.text));
        EXPECT_EQ(read, std::isfinite(value));
    }
}

TEST(FormFieldsGui, PicturesAreShownAtAThirdOfTheirSize)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "img");
    ASSERT_TRUE(wxImage(90, 60).SaveFile(wxString::FromUTF8(dir / "img/z_offset.png"), wxBITMAP_TYPE_PNG));
    // The application folder outlives this test, so it is kept and put back at the end. The ASSERT
    // above comes before the change; one placed after it could return early and leave later tests
    // looking in a deleted folder.
    const std::wstring savedApp = GetAppDir();
    SetAppDir(ToWide(dir.path().string() + "/"));
    FormWindow w;
    const wxSize before = w.bitmap->GetSize();
    LogCapture log;
    // A missing picture is logged and the control keeps its size and its null bitmap.
    SetBitmapFromResource("missing.png", w.bitmap, 3.0);
    EXPECT_EQ(log.Text(), "IMAGE NOT FOUND: missing.png\n");
    EXPECT_EQ(w.bitmap->GetSize(), before);
    EXPECT_FALSE(w.bitmap->GetBitmap().IsOk());

    SetBitmapFromResource("z_offset.png", w.bitmap, 3.0);
    // 90 x 60 divided by 3 is 30 x 20, counted in device-independent pixels, so FromDIP scales the
    // expectation to the display in use.
    EXPECT_EQ(w.bitmap->GetSize(), w.bitmap->FromDIP(wxSize(30, 20)));
    EXPECT_TRUE(w.bitmap->GetBitmap().IsOk());
    SetAppDir(savedApp);
}
