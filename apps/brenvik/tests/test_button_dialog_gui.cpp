// The button dialog run modally and modelessly, its buttons clicked for real.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "dlgButtonDialog.h"
#include "gui/FieldWidth.h"
#include "app_test_support.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// As small as the contents allow, but wide enough for the whole title.
void ExpectFitted(dlgButtonDialog& dialog, const char* after)
{
    // Asking the sizer for its minimum gives the size the contents need now, whatever size the
    // dialog happens to have.
    const wxSize contents = dialog.GetSizer()->GetMinSize();
    // The title's width is compared as an outer width, so the borders come off before it is set
    // against the client width. With 8 pixels of border, a title needing 300 and contents needing
    // 200, the client area must be 292 wide. The height follows the contents alone.
    const int frame = dialog.GetSize().x - dialog.GetClientSize().x;
    EXPECT_EQ(dialog.GetClientSize(), wxSize(std::max(contents.x, TitleBarWidth(&dialog) - frame), contents.y))
        << "after " << after;
}

// Gives null when the child with wxID_STATIC is absent or is no static text. The tests use the
// result unchecked.
wxStaticText* MessageOf(dlgButtonDialog& dialog) { return dynamic_cast<wxStaticText*>(dialog.FindWindow(wxID_STATIC)); }

}  // namespace

TEST(ButtonDialogGui, DefaultConstructionAndIds)
{
    // The frame has to be the active window before the dialog is built without arguments, because
    // its parent is then expected to be the active window. Frames live on the heap and are ended
    // with Destroy.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->Show();
    WaitUntilShown(frame);
    ClickWindow(frame);
    WaitFor([&] { return wxGetActiveWindow() == frame; });
    {
        // The inner scope ends both stack dialogs before the frame goes. A parent deletes the
        // children it still has, which must not happen to an object on the stack.
        dlgButtonDialog dialog;
        EXPECT_EQ(dialog.GetId(), 10052);
        EXPECT_EQ(dialog.GetTitle(), "Generic Dialog");
        EXPECT_EQ(dialog.GetParent(), wxGetActiveWindow());
        EXPECT_EQ(dialog.GetName(), "dialog");
        EXPECT_TRUE(dialog.GetExtraStyle() & wxWS_EX_BLOCK_EVENTS);
        EXPECT_EQ(MessageOf(dialog)->GetLabel(), "Static text");

        // Collects the ids of the first dialog. The label Same is added twice, so two equal labels
        // must still get ids of their own.
        std::set<int> ids;
        for (const char* label : {"Yes", "No", "Same", "Same"}) {
            const int id = dialog.AddButton(label);
            // 4999 to 5999 is the range wxWidgets keeps for its stock ids, such as wxID_OK and
            // wxID_CANCEL.
            EXPECT_TRUE(id < 4999 || id > 5999) << id;
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " handed out twice";
            EXPECT_EQ(dialog.FindWindow(id)->GetLabel(), label);
        }
        // The first dialog is still alive here, so its ids must not be given to a button of
        // another one either.
        dlgButtonDialog other(nullptr, 10052, "Other");
        const int next = other.AddButton(wxString("Yes"));
        EXPECT_EQ(ids.count(next), 0u);
    }
    frame->Destroy();
}

TEST(ButtonDialogGui, TheDialogAlwaysFitsItsContents)
{
    dlgButtonDialog dialog(nullptr, 10052, "Fit");
    dialog.Show();
    WaitUntilShown(&dialog);
    dialog.AddButton("One");
    ExpectFitted(dialog, "the first button");
    const wxSize oneButton = dialog.GetClientSize();
    dialog.AddButton("Two");
    ExpectFitted(dialog, "the second button");
    EXPECT_GT(dialog.GetClientSize().x, oneButton.x);

    // The long message widens the dialog and the next one must let it shrink again, so a fit that
    // only grows would fail.
    dialog.SetText(std::string("Title"), std::string("A much longer message than the dialog had at first, on one line"));
    ExpectFitted(dialog, "a long message");
    EXPECT_EQ(dialog.GetTitle(), "Title");
    const wxSize wide = dialog.GetClientSize();
    dialog.SetMessage("A shorter message, but longer than the buttons");
    ExpectFitted(dialog, "a shorter message");
    EXPECT_LT(dialog.GetClientSize().x, wide.x);

    // An empty message disables the text but leaves it shown. The next text that is not empty
    // enables it again.
    dialog.SetMessage("");
    EXPECT_FALSE(MessageOf(dialog)->IsEnabled());
    EXPECT_TRUE(MessageOf(dialog)->IsShown());
    dialog.SetText("Again", "Back");
    EXPECT_TRUE(MessageOf(dialog)->IsEnabled());
    EXPECT_EQ(MessageOf(dialog)->GetLabel(), "Back");
}

TEST(ButtonDialogGui, AModalRunAnswersTheButtonClicked)
{
    dlgButtonDialog dialog(nullptr, 10052, "Modal");
    dialog.SetText("Export", "Which mesh?");
    dialog.AddButton("Same");
    const int second = dialog.AddButton("Same");
    // Has to be set before ShowModal, which returns only when the dialog ends. The clicks are made
    // from inside that loop.
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        ASSERT_EQ(shown, &dialog);
        WaitUntilShown(shown);
        // Both buttons read Same, so only the id can tell which one was clicked.
        ClickWindow(shown->FindWindow(second));
    };
    EXPECT_EQ(dialog.ShowModal(), second);
    EXPECT_FALSE(dialog.IsShown());
}

TEST(ButtonDialogGui, EscapeDoesNothingAndClosingAnswersCancel)
{
    dlgButtonDialog dialog(nullptr, 10052, "Modal");
    const int only = dialog.AddButton("Only");
    // Holds one entry for each run of the script. Comparing it with a single true shows both that
    // the script ran and that Escape left the loop going.
    std::vector<bool> shownAfterEscape;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        WaitUntilShown(shown);
        ClickWindow(shown, wxPoint(2, 2));
        shown->FindWindow(only)->SetFocus();
        PressKey(WXK_ESCAPE);
        shownAfterEscape.push_back(shown->IsModal());
        // Ends the modal loop, without which ShowModal would not return.
        shown->Close();
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(shownAfterEscape, std::vector<bool>{true});
}

TEST(ButtonDialogGui, AModelessPressHidesAndLeavesTheId)
{
    auto* dialog = new dlgButtonDialog(nullptr, 10052, "Triangulating");
    dialog->SetText("Triangulating", "Working...");
    const int save = dialog->AddButton("Save Now");
    dialog->AddButton("Stop");
    // Cleared first, so that the code found later can only come from the press.
    dialog->SetReturnCode(0);
    dialog->Show(true);
    ASSERT_TRUE(WaitUntilShown(dialog));
    ClickWindow(dialog->FindWindow(save));
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsShown(); }));
    EXPECT_EQ(dialog->GetReturnCode(), save);

    // Shown again and closed: hidden, the code kept.
    dialog->Show(true);
    ASSERT_TRUE(WaitUntilShown(dialog));
    dialog->Close();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), save);
    dialog->Destroy();
}

TEST(ButtonDialogGui, TheCloseBoxCanBeTakenAwayAndGivenBack)
{
    dlgButtonDialog dialog(nullptr, 10052, "Box");
    EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxCLOSE_BOX);
    // Taking the close box away must leave the other style bits alone, hence the look at the
    // caption.
    dialog.EnableCloseBox(false);
    EXPECT_FALSE(dialog.GetWindowStyleFlag() & wxCLOSE_BOX);
    EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxCAPTION);
    dialog.EnableCloseBox(true);
    EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxCLOSE_BOX);
}

TEST(ButtonDialogGui, ACallbackRunsOncePerClickAfterTheDialogHid)
{
    auto* dialog = new dlgButtonDialog(nullptr, 10052, "Create Region");
    // The length counts the calls and the entry tells whether the dialog was still shown at that
    // moment.
    std::vector<bool> shownWhenCalled;
    const int cancel = dialog->AddButton(wxString("Cancel"), [&] { shownWhenCalled.push_back(dialog->IsShown()); });
    dialog->Show(true);
    ASSERT_TRUE(WaitUntilShown(dialog));
    ClickWindow(dialog->FindWindow(cancel));
    ASSERT_TRUE(WaitFor([&] { return shownWhenCalled.size() == 1; }));
    // Lets events that are still queued run, so a second call would be seen before the comparison.
    PumpUntilIdle();
    EXPECT_EQ(shownWhenCalled, std::vector<bool>{false});
    EXPECT_EQ(dialog->GetReturnCode(), cancel);

    // Modally too: the callback runs once the loop has ended.
    std::vector<bool> modalWhenCalled;
    auto* modal = new dlgButtonDialog(nullptr, 10052, "Modal callback");
    const int go = modal->AddButton(wxString("Go"), [&] { modalWhenCalled.push_back(modal->IsModal()); });
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        WaitUntilShown(shown);
        ClickWindow(shown->FindWindow(go));
    };
    EXPECT_EQ(modal->ShowModal(), go);
    // The callback may arrive after ShowModal has returned, so it is waited for. Both dialogs must
    // outlive their callbacks, which hold the pointers by reference.
    EXPECT_TRUE(WaitFor([&] { return modalWhenCalled.size() == 1; }));
    EXPECT_EQ(modalWhenCalled, std::vector<bool>{false});
    dialog->Destroy();
    modal->Destroy();
}
