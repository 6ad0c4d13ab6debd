// The welcome dialog from the shipped resource: which recent files it offers,
// and which of its actions end it. The commands it runs are recorded stand-ins.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>

#include "Brenvik.h"
#include "Preferences.h"
#include "RecentFiles.h"
#include "app_test_support.h"
#include "commands/CMDNoFileLoaded.h"
#include "modal_hook.h"
#include "recording_command.h"
#include "ui_actions.h"
#include "toolkit_complaints.h"

namespace {

// Runs the real welcome dialog through the "no_file_loaded" command and checks it from inside its
// modal loop. A test first fills the recent list with Store, then calls Welcome with a script that
// looks at controls and clicks them. Welcome installs that script in the shared ModalRecorder,
// blocks until the dialog ends and reports how it ended. The list is read back with Place
// afterwards, to see whether the choice changed it.
class WelcomeDialogGui : public AppTest {
protected:
    void SetUp() override
    {
        GetController();  // making it installs its own store, which the test's replaces
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }
    // Writes every slot, with an empty string past the end of `places`, so nothing from an earlier
    // Store survives. Store({}) therefore empties the whole list.
    void Store(const std::vector<std::wstring>& places)
    {
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            GetPrefs().SetString("Recent" + std::to_string(i), i < int(places.size()) ? places[i] : L"");
    }
    // Builds a new RecentFiles on each call, so a check made after the command does not rest on an
    // object from before it.
    std::wstring Place(int i) const
    {
        return RecentFiles().Get(i);
    }
    // Runs the command; `drive` sees the dialog on the screen. Returns the
    // dialog's result, or -1 when it was still open after `drive` (then cancelled).
    int Welcome(const std::function<void(wxDialog*)>& drive)
    {
        // Stays -2 if no dialog was ever shown, which keeps that case apart from -1, a dialog left
        // open.
        int result = -2;
        // The hook refers to this call's locals, so it is good only while RunCommand below is
        // running.
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            EXPECT_TRUE(WaitUntilShown(dialog));
            drive(dialog);
            // RunCommand cannot return while the modal loop runs, so a dialog the script left open
            // has to be ended here.
            if (dialog->IsModal()) {
                result = -1;
                dialog->EndModal(wxID_CANCEL);
            } else {
                result = dialog->GetReturnCode();
            }
        };
        // The command is expected to succeed however the dialog ends, a cancel included.
        EXPECT_TRUE(GetController().RunCommand("no_file_loaded"));
        return result;
    }
    // `i` is the slot in the recent list, not the position among the links shown. A slot without a
    // link gives nullptr, since the cast passes a null through.
    static wxHyperlinkCtrl* Link(wxDialog* dialog, int i)
    {
        return dynamic_cast<wxHyperlinkCtrl*>(dialog->FindWindow(wxString::Format("idLink%d", i)));
    }
    static wxString ShownLabel(wxHyperlinkCtrl* link)
    {
        // Asks the GTK button rather than the wx control, to see the text as the toolkit holds it.
        // Both & and _ can be mnemonic marks on the way there, so a name could lose or double
        // them.
        return wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(link->GetHandle())));
    }
};

TEST_F(WelcomeDialogGui, WithoutRecentFilesThereAreNoLinksAndNoPlaceholder)
{
    // The empty box keeps room for its own frame.
    ToolkitComplaints complaints;
    Store({});
    Welcome([](wxDialog* dialog) {
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            EXPECT_EQ(Link(dialog, i), nullptr) << i;
        EXPECT_EQ(dialog->FindWindow("idRecentFilesDummy"), nullptr);
        EXPECT_NE(dialog->FindWindow("idLoad"), nullptr);
    });
    const std::vector<std::string> heard = complaints.Heard();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(WelcomeDialogGui, RecentFileLinksShowTheNameAndOpenThroughTheController)
{
    // Slots 1, 3 and 4 are empty, so the links must keep their slot numbers across a gap. The
    // second path uses backslashes, which must also be cut down to the file name.
    Store({L"/jobs/mount_rush.stl", L"", L"C:\\Jobs\\R&D.stl", L"", L""});
    Recorder open("Open");
    const int result = Welcome([&](wxDialog* dialog) {
        EXPECT_EQ(dialog->FindWindow("idRecentFilesDummy"), nullptr);
        // A failed ASSERT leaves only this lambda. Welcome then finds the dialog still modal,
        // cancels it and returns -1.
        ASSERT_NE(Link(dialog, 0), nullptr);
        ASSERT_NE(Link(dialog, 2), nullptr);
        for (int i : {1, 3, 4})
            EXPECT_EQ(Link(dialog, i), nullptr) << i;
        EXPECT_EQ(ShownLabel(Link(dialog, 0)), "mount_rush.stl") << "the underscore is shown once";
        EXPECT_EQ(ShownLabel(Link(dialog, 2)), "R&D.stl") << "the ampersand is shown as itself";
        ClickWindow(Link(dialog, 2));
        WaitFor([&] { return !dialog->IsModal(); });
    });
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(open.args.size(), 1u);
    std::wstring filename;
    EXPECT_TRUE(open.args[0].Get("filename").GetString(filename));
    // The link shows only the name, but the command must receive the whole stored path.
    EXPECT_EQ(filename, L"C:\\Jobs\\R&D.stl");
    // The opened file trades places with slot 0: it moves from 2 to 0 and mount_rush.stl goes to
    // 2. Shifting the others down would have put mount_rush.stl in slot 1.
    EXPECT_EQ(Place(0), L"C:\\Jobs\\R&D.stl");
    EXPECT_EQ(Place(2), L"/jobs/mount_rush.stl");
}

TEST_F(WelcomeDialogGui, AFailedOpenLeavesTheDialogOpenAndTheListAsItWas)
{
    Store({L"/jobs/a.stl", L"/jobs/b.stl", L"", L"", L""});
    struct Case {
        const char* what;
        const char* control;
        bool throws;
    };
    const Case cases[] = {
        {"cancelled file prompt", "idLoad", false},
        {"second open button, cancelled", "idLoad2", false},
        {"recent file refused", "idLink1", false},
        {"recent file whose opening throws", "idLink1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all cases, so without this the count of message boxes below
        // would include earlier ones.
        ModalRecorder::Get().shown.clear();
        Recorder open("Open", false);
        if (c.throws)
            open.body = [](TestCommand&, json_value&) -> bool { throw std::runtime_error("unreadable file"); };
        const int result = Welcome([&](wxDialog* dialog) {
            wxWindow* control = wxWindow::FindWindowByName(c.control, dialog);
            ASSERT_NE(control, nullptr) << c.control;
            ClickWindow(control);
            // There is no closing to wait for here; draining the events gives a wrong close the
            // chance to happen before Welcome looks.
            PumpUntilIdle();
        });
        EXPECT_EQ(result, -1) << "the dialog closed";
        // A successful open of slot 1 would bring b.stl to the front, so the unchanged order shows
        // that the refusal came before any reordering was kept.
        EXPECT_EQ(Place(0), L"/jobs/a.stl");
        EXPECT_EQ(Place(1), L"/jobs/b.stl");
        if (c.throws) {
            const auto& shown = ModalRecorder::Get().shown;
            ASSERT_EQ(shown.size(), 1u) << "the controller reports the failure";
            EXPECT_EQ(shown[0].caption, L"Error");
            EXPECT_NE(shown[0].message.find(L"unreadable file"), std::wstring::npos);
        } else {
            EXPECT_EQ(open.args.size(), 1u);
        }
    }
}

TEST_F(WelcomeDialogGui, OpenButtonEndsTheDialogWhenAFileWasChosen)
{
    Store({});
    Recorder open("Open", true);
    const int result = Welcome([&](wxDialog* dialog) {
        ClickWindow(dialog->FindWindow("idLoad"));
        WaitFor([&] { return !dialog->IsModal(); });
    });
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(open.args.size(), 1u);
    EXPECT_FALSE(open.args[0].HasMember("filename")) << "the command asks for the file itself";
}

TEST_F(WelcomeDialogGui, SetupItemsRunTheirCommandsAndLeaveTheDialogOpen)
{
    Store({});
    std::vector<std::string> order;
    // Both recorders append to the same list, so the sequence across the two commands can be
    // checked.
    Recorder tools("ListTools", true, &order), machine("selectmachine", true, &order);
    const int result = Welcome([&](wxDialog* dialog) {
        auto* welcome = dynamic_cast<NoFileDialog*>(dialog);
        ASSERT_NE(welcome, nullptr);
        for (int item : {NoFileDialog::kListToolsItem, NoFileDialog::kSetMachineItem}) {
            std::unique_ptr<wxMenu> menu = welcome->MakeSetupMenu();
            ASSERT_NE(menu->FindItem(item), nullptr);
            // The choice is sent straight to the menu, so no popup has to be opened and clicked.
            wxCommandEvent choice(wxEVT_MENU, item);
            choice.SetEventObject(menu.get());
            menu->ProcessEvent(choice);
        }
        std::unique_ptr<wxMenu> setup = welcome->MakeSetupMenu(), help = welcome->MakeHelpMenu();
        EXPECT_EQ(setup->GetLabelText(NoFileDialog::kListToolsItem), "List Tools");
        EXPECT_EQ(setup->GetLabelText(NoFileDialog::kSetMachineItem), "Set Machine");
        EXPECT_EQ(help->GetLabelText(NoFileDialog::kGettingStartedItem), "Getting Started");
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(order, (std::vector<std::string>{"ListTools", "selectmachine"}));
}

}  // namespace
