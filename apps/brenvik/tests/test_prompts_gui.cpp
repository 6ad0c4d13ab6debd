// The controller's prompts as real dialogs on the display: typed into as a
// user does, closed with OK or Cancel.

#include <gtest/gtest.h>

#include <string>

#include <gtk/gtk.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "dialog_driver.h"
#include "modal_hook.h"

namespace {

// What a text-entry dialog showed, and how it ended.
struct EntryRecord {
    // typedResult keeps what the field really held, so a failed typing check can print it.
    std::wstring caption, message, initial, typedResult;
    bool typed = false;
};

// Types `keys` into the entry of every text-entry dialog and presses `button`.
class TypeInto : public DialogDriver {
public:
    // The lambda copies its arguments, so temporaries may be passed in. It also writes to record,
    // which is constructed after the base class, so it must not run before the constructor has
    // finished. The tests meet this by opening the prompt afterwards.
    TypeInto(std::wstring keys, std::wstring expected, int button)
        : DialogDriver([this, keys, expected, button](wxDialog* dialog) {
              // The pointer is null both for another kind of dialog and for an entry dialog
              // without a text field. Either way the test fails and the dialog is closed, so the
              // modal call can return.
              auto* text = dynamic_cast<wxTextEntryDialog*>(dialog) ? FindChildOf<wxTextCtrl>(dialog) : nullptr;
              if (!text) {
                  ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_str();
                  CloseDialog(dialog);
                  return;
              }
              record.caption = dialog->GetTitle().ToStdWstring();
              // A message spread over several labels is joined in child order with no separator.
              for (wxWindow* child : dialog->GetChildren())
                  if (auto* label = dynamic_cast<wxStaticText*>(child))
                      record.message += label->GetLabel().ToStdWstring();
              // The starting text has to be read before the field is cleared. Without the
              // clearing, the keys would be added to it.
              record.initial = text->GetValue().ToStdWstring();
              text->Clear();
              // Simulated keys go to whichever window has the focus on the display, not to a given
              // control. The dialog is therefore raised, the field focused and then clicked in its
              // middle before typing.
              dialog->Raise();
              text->SetFocus();
              wxUIActionSimulator keyboard;
              const wxRect area = text->GetScreenRect();
              keyboard.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
              keyboard.MouseClick();
              keyboard.Text(wxString(keys).utf8_str());
              // The keys come back as events from the display, so events are handled until the
              // field holds the expected text. Pressing the button straight away could close the
              // dialog on a half-typed entry.
              record.typed = PumpUntil([&] { return text->GetValue().ToStdWstring() == expected; });
              record.typedResult = text->GetValue().ToStdWstring();
              // The button is pressed even if the typing failed, so that the prompt returns and
              // the test can report it.
              PressButton(dialog, button);
          })
    {
    }
    EntryRecord record;
};

class PromptsGui : public AppTest {
protected:
    void SetUp() override
    {
        // The controller is fetched before the base set-up runs, so it already exists by then.
        CBrenvik::GetInstance();
        AppTest::SetUp();
    }
    CBrenvik& controller() { return CBrenvik::GetInstance(); }
};

TEST_F(PromptsGui, NumberPromptRefusesAValueOutsideItsRange)
{
    {
        // The driver must exist before the prompt is called, because the call does not return
        // until the dialog is closed. An entry that is no number gets the same range message as
        // one outside the limits.
        TypeInto user(L"a7", L"a7", wxID_OK);  // every key is kept; the whole entry is judged
        double value = 3;
        EXPECT_FALSE(controller().GetDouble(L"Stepover", value, 1, 5, L"mm"));
        EXPECT_TRUE(user.record.typed) << ToUtf8(user.record.typedResult);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"Stepover must be between '1.000' and '5.000'");
        EXPECT_EQ(user.record.caption, L"");
        EXPECT_EQ(user.record.message, L"Stepover (mm)");
        EXPECT_EQ(user.record.initial, L"3.000");
        EXPECT_EQ(value, 3);
    }
    {
        TypeInto user(L"7", L"7", wxID_OK);
        double value = 3;
        EXPECT_TRUE(controller().GetDouble(L"Stepover", value, 0, 0, L""));
        EXPECT_EQ(user.record.message, L"Stepover");
        EXPECT_EQ(value, 7);
    }
    {
        // 4 lies inside 1 to 5, so the false result can only come from Cancel.
        TypeInto user(L"4", L"4", wxID_CANCEL);
        double value = 3;
        EXPECT_FALSE(controller().GetDouble(L"Stepover", value, 1, 5, L""));
        EXPECT_EQ(value, 3);
    }
}

TEST_F(PromptsGui, LengthPromptsShowInchesAndClampTheEntry)
{
    // This preference decides the unit shown and, with it, which of the two ranges passed to the
    // prompts applies.
    prefs.SetBool("DisplayMM", false);
    {
        TypeInto user(L"2000", L"2000", wxID_OK);
        // 25.4 mm shows as 1 inch. The entry 2000 is over the inch limit, so it is clamped to 1000
        // and accepted without a refusal, and the length comes back in inches.
        Dimension length = Dimension::FromMM(25.4);
        EXPECT_TRUE(controller().GetDimension(L"Width", length, 0.01, 10000, 0.001, 1000));
        EXPECT_EQ(user.record.message, L"Width (in)");
        EXPECT_EQ(user.record.initial, L"1.0000");
        EXPECT_TRUE(length.IsInch());
        EXPECT_EQ(length.GetValue(), 1000);
    }
    {
        TypeInto user(L"3", L"3", wxID_CANCEL);
        // 50.8 mm divided by 25.4 gives the 2 inches expected below.
        Dimension length = Dimension::FromMM(50.8);
        EXPECT_FALSE(controller().GetDimension(L"Width", length, 0.01, 10000, 0.001, 1000));
        EXPECT_TRUE(length.IsInch());  // converted even though cancelled
        EXPECT_DOUBLE_EQ(length.GetValue(), 2);
    }
    {
        TypeInto user(L"2", L"2", wxID_OK);
        // GetLengthMM takes and returns millimetres whatever the dialog shows: 25.4 appears as
        // 1.0000, and the typed 2 inches come back as 50.8.
        double mm = 25.4;
        EXPECT_TRUE(controller().GetLengthMM(L"Size", mm, 0.01, 10000, 0.001, 1000));
        EXPECT_EQ(user.record.initial, L"1.0000");
        EXPECT_DOUBLE_EQ(mm, 50.8);
    }
    prefs.SetBool("DisplayMM", true);
    {
        // With millimetres shown, the first pair is the range, so 0 is raised to 0.01 instead of
        // 0.001.
        TypeInto user(L"0", L"0", wxID_OK);
        double mm = 12;
        EXPECT_TRUE(controller().GetLengthMM(L"Size", mm, 0.01, 10000, 0.001, 1000));
        EXPECT_EQ(user.record.message, L"Size (mm)");
        EXPECT_EQ(user.record.initial, L"12.000");
        EXPECT_DOUBLE_EQ(mm, 0.01);
    }
}

TEST_F(PromptsGui, IntegerAndTextPrompts)
{
    {
        // Unlike a length, an integer outside its range is refused and not clamped: 12 does not
        // become 10.
        TypeInto user(L"12", L"12", wxID_OK);
        int passes = 4;
        EXPECT_FALSE(controller().GetLong(L"Passes", passes, 1, 10));
        EXPECT_EQ(user.record.initial, L"4");
        EXPECT_EQ(passes, 4);
    }
    {
        TypeInto user(L"9", L"9", wxID_OK);
        int passes = 4;
        EXPECT_TRUE(controller().GetLong(L"Passes", passes, 1, 10));
        EXPECT_EQ(passes, 9);
    }
    {
        TypeInto user(L"Roughing", L"Roughing", wxID_OK);
        std::wstring name = L"Old";
        EXPECT_TRUE(controller().GetText(L"Name", name));
        EXPECT_EQ(user.record.initial, L"Old");
        EXPECT_EQ(name, L"Roughing");
    }
    {
        TypeInto user(L"New", L"New", wxID_CANCEL);
        std::wstring name = L"Old";
        EXPECT_FALSE(controller().GetText(L"Name", name));
        EXPECT_EQ(name, L"Old");
    }
}

// Installs the German test catalog for one test.
class GermanCatalog {
public:
    GermanCatalog()
    {
        // The prefix has to be added before AddCatalog, which searches the registered paths for
        // the catalog.
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(BRENVIK_TEST_LOCALE_DIR);
        auto* translations = new wxTranslations;
        translations->SetLanguage("de");
        loaded = translations->AddCatalog("brenvik");
        // From here wxWidgets owns the object, so it is not deleted in this class.
        wxTranslations::Set(translations);
    }
    // Setting null deletes the installed translations, and later lookups fall back to the source
    // texts.
    ~GermanCatalog() { wxTranslations::Set(nullptr); }
    bool loaded = false;
};

// Finds the button by its response id, so neither its position nor its translated text matters.
// The result is empty if the dialog has no such button.
std::wstring ButtonLabel(wxDialog* dialog, int response)
{
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog->m_widget), response);
    return button ? wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(button))).ToStdWstring() : L"";
}

TEST_F(PromptsGui, QuestionsAndMessagesUseTheTranslatedTexts)
{
    GermanCatalog german;
    ASSERT_TRUE(german.loaded);
    for (const int response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
        std::wstring yes, no, caption;
        // The strings are captured by reference and declared outside the handler, so they can
        // still be checked once the dialog is gone. The labels and title must be read before the
        // response, which ends the dialog.
        DialogDriver user([&](wxDialog* dialog) {
            yes = ButtonLabel(dialog, GTK_RESPONSE_YES);
            no = ButtonLabel(dialog, GTK_RESPONSE_NO);
            caption = dialog->GetTitle().ToStdWstring();
            gtk_dialog_response(GTK_DIALOG(dialog->m_widget), response);
        });
        EXPECT_EQ(controller().YesNo(L"Delete the toolpath?", L"Delete"), response == GTK_RESPONSE_YES);
        // Shows that the handler really ran, once for this question.
        EXPECT_EQ(user.count, 1);
        EXPECT_EQ(yes, L"Ja");
        EXPECT_EQ(no, L"Nein");
        EXPECT_EQ(caption, L"Delete");
    }

    controller().Error(L"Broken");
    controller().Warning(L"Careful");
    controller().MessageBox(L"Done", L"Brenvik");
    auto& shown = ModalRecorder::Get().shown;
    // The two questions answered by the driver above are not among these three entries. The size
    // is asserted first because the lines below index into the list.
    ASSERT_EQ(shown.size(), 3u);
    // Error and Warning take no caption, so theirs come from the catalog, while MessageBox shows
    // the one it is given.
    EXPECT_EQ(shown[0].caption, L"Fehler");
    EXPECT_EQ(shown[0].message, L"Broken");
    EXPECT_EQ(shown[1].caption, L"Warnung");
    EXPECT_EQ(shown[2].caption, L"Brenvik");
    EXPECT_EQ(shown[2].parent, nullptr);
    EXPECT_TRUE(shown[2].style & wxOK);
}

TEST_F(PromptsGui, YesNoIsTrueOnlyForYes)
{
    // Cancel and OK are nonzero ids too, so the result has to come from a comparison with wxID_YES
    // and not from a plain truth test.
    const struct {
        int answer;
        bool result;
    } cases[] = {{wxID_YES, true}, {wxID_NO, false}, {wxID_CANCEL, false}, {wxID_OK, false}};
    for (const auto& c : cases) {
        // Each row replaces the list with the one answer its question will use.
        ModalRecorder::Get().answers = {c.answer};
        EXPECT_EQ(controller().YesNo(L"Sure?", L"Question"), c.result) << c.answer;
    }
    // The recorded dialogs add up over the loop, one for each of the four rows.
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 4u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Question");
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Sure?");
    EXPECT_TRUE(ModalRecorder::Get().shown[0].style & wxYES_NO);
}

}  // namespace
