// The remembered yes/no question on the display, and the plain yes/no dialog.

#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "bv/Exception.h"
#include "bvYesNo.h"
#include "dlgButtonDialog.h"
#include "dlgYesNoDontAsk.h"
#include "modal_hook.h"
#include "ui_actions.h"

// Checks the remembered yes/no question and the plain one, both as built and as answered by
// clicks. Answers are kept in the preference store under "dontask_" plus a suffix, so the
// remembering test removes its key before and after. Dialogs that run modally are answered by a
// script set in ModalRecorder before the call that shows them.
TEST(YesNoGui, TheQuestionDialogAsBuilt)
{
    CdlgYesNoDontAsk* dialog = MakeYesNoDontAskDialog();
    EXPECT_EQ(dialog->GetId(), 10025);
    EXPECT_EQ(dialog->GetTitle(), "YesNoDontAsk");
    EXPECT_FALSE(dialog->GetWindowStyleFlag() & wxCLOSE_BOX);
    auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(30026));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetLabel(), "Don't ask again");
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(dialog->FindWindow(wxID_YES)->GetLabel(), "&Yes");
    EXPECT_EQ(dialog->FindWindow(wxID_NO)->GetLabel(), "&No");

    const wxString longMessage(
        "This resolution makes a very large relief that takes a long time to calculate and a lot of memory to "
        "hold. Do you want to keep it anyway?");
    dialog->SetMessage(longMessage, 450);
    const int width = dialog->GetMessageText()->GetSize().x;
    EXPECT_LE(width, 450);
    // The lower bound shows that the text was wrapped near the limit of 450 and not squeezed into
    // a narrow column.
    EXPECT_GT(width, 300);
    // Setting the message must also refit the dialog, or the wrapped lines would not match its
    // size.
    EXPECT_EQ(dialog->GetClientSize(), dialog->GetSizer()->GetMinSize());
    dialog->Destroy();
}

TEST(YesNoGui, ARememberedYesIsNotAskedAgain)
{
    const std::string suffix = "GuiRememberYes";
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    // An answer left in the store would keep the dialog from being shown at all.
    prefs.Remove("dontask_" + suffix);
    int shown = 0;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        ++shown;
        EXPECT_EQ(dialog->GetTitle(), "Resolution");
        WaitUntilShown(dialog);
        int stored = 0;
        EXPECT_TRUE(prefs.GetInt("dontask_" + suffix, stored));
        // The key already exists while the question is open, holding -1 for no remembered answer.
        // Ticking the box and pressing Yes turns it into 1, which is not the wxID_YES that the
        // call returns.
        EXPECT_EQ(stored, -1);
        ClickWindow(dialog->FindWindow(30026));
        auto* box = dynamic_cast<CdlgYesNoDontAsk*>(dialog);
        EXPECT_TRUE(box && box->IsDontAskTicked());
        ClickWindow(dialog->FindWindow(wxID_YES));
    };
    EXPECT_EQ(AskYesNoDontAskRememberYes("Resolution", "Keep this resolution?", suffix), wxID_YES);
    EXPECT_EQ(shown, 1);
    int stored = 0;
    EXPECT_TRUE(prefs.GetInt("dontask_" + suffix, stored));
    EXPECT_EQ(stored, 1);

    // The script is still installed, so a second dialog would raise `shown` to 2; the answer has
    // to come from the store.
    EXPECT_EQ(AskYesNoDontAskRememberYes("Resolution", "Keep this resolution?", suffix), wxID_YES);
    EXPECT_EQ(shown, 1);

    // Once forgotten, it is asked again.
    ResetDontAskAnswers();
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        ++shown;
        WaitUntilShown(dialog);
        ClickWindow(dialog->FindWindow(wxID_NO));
    };
    // Uses the same suffix through the other function, so a remembered yes that survived the reset
    // would show up as wxID_YES.
    EXPECT_EQ(AskYesNoDontAsk("Resolution", "Keep this resolution?", suffix), wxID_NO);
    EXPECT_EQ(shown, 2);
    prefs.Remove("dontask_" + suffix);
}

TEST(YesNoGui, PlainYesNoNeedsItsWords)
{
    bvYesNo dialog(nullptr);
    try {
        dialog.ShowModal();
        // Reached only if ShowModal without words returns instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.message, "Cannot call bvYesNo::ShowModal(void)");
    }
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        WaitUntilShown(shown);
        ClickWindow(shown->FindWindow(wxID_NO));
    };
    // The same object must still work after the refused call.
    EXPECT_EQ(dialog.ShowModal("Question", "Go on?"), wxID_NO);
    EXPECT_EQ(dialog.GetTitle(), "Question");
}

TEST(YesNoGui, DialogsCanBeMadeByClassName)
{
    for (const char* name : {"dlgButtonDialog", "CdlgYesNoDontAsk", "bvYesNo", "CDimensionValidator"}) {
        wxObject* made = wxCreateDynamicObject(name);
        EXPECT_NE(made, nullptr) << name;
        // A record-made dialog is built only when its default constructor builds it.
        auto* window = dynamic_cast<wxWindow*>(made);
        // A window with a native handle is left to the toolkit to destroy. Anything else,
        // including an object that is no window, is deleted directly; a null from an unknown name
        // passes through harmlessly.
        if (window && window->GetHandle())
            window->Destroy();
        else
            delete made;
    }
}
