// The welcome dialog from its real resource: the recent files as links, the
// open buttons, the set-up and help menus, and the command that shows it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "Preferences.h"
#include "RecentFiles.h"
#include "app_test_support.h"
#include "command_fixtures.h"
#include "bv/platform/ShellOpen.h"
#include "bv/str.h"
#include "commands/CMDNoFileLoaded.h"
#include "gui/PopupMenus.h"
#include "modal_hook.h"
#include "recording_command.h"

namespace {

class WelcomeDialogGui : public ::testing::Test {
protected:
    // The list lives in the settings store the program has installed, which
    // the controller installs when it is made.
    void SetUp() override
    {
        CBrenvik::GetInstance();
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            SetRecent(i, L"");
    }
    void TearDown() override
    {
        SetPopupMenuPresenter({});
        SetDesktopOpener({});
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            SetRecent(i, L"");
    }
    static void SetRecent(int place, const std::wstring& path)
    {
        GetPrefs().SetString("Recent" + std::to_string(place), path);
    }
    static std::wstring Recent(int place)
    {
        std::wstring path;
        GetPrefs().GetString("Recent" + std::to_string(place), path);
        return path;
    }
    // Runs the command; `inside` acts on the dialog from inside its loop and
    // ends it when the dialog did not end itself.
    static void RunWelcome(const std::function<void(wxDialog&)>& inside)
    {
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            inside(*dialog);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        };
        EXPECT_TRUE(RunCommandJson("no_file_loaded"));
        ModalRecorder::Get().drive = nullptr;
    }
    static void Press(wxDialog& dialog, const char* name)
    {
        wxWindow* button = dialog.FindWindow(name);
        ASSERT_NE(button, nullptr) << name;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    static void Choose(const wxString& label)
    {
        SetPopupMenuPresenter([label](wxWindow&, wxMenu& menu) {
            const int id = menu.FindItem(label);
            ASSERT_NE(id, wxNOT_FOUND) << label;
            wxCommandEvent choice(wxEVT_MENU, id);
            menu.ProcessEvent(choice);
        });
    }
};

TEST_F(WelcomeDialogGui, OnlyTheRecentPlacesInUseBecomeLinks)
{
    {
        NoFileDialog dialog(nullptr);
        EXPECT_EQ(dialog.FindWindow("idRecentFilesDummy"), nullptr) << "the placeholder is removed";
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            EXPECT_EQ(dialog.FindWindow("idLink" + std::to_string(i)), nullptr) << i;
        for (const char* name : {"idLoad", "idLoad2", "idSetup", "idHelp"})
            EXPECT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(name)), nullptr) << name;
    }
    SetRecent(0, L"/jobs/part.stl");
    SetRecent(2, L"/jobs/Fish & Chips.bvf");
    NoFileDialog dialog(nullptr);
    ASSERT_NE(dialog.FindWindow("idLink0"), nullptr);
    ASSERT_NE(dialog.FindWindow("idLink2"), nullptr);
    auto label = [&](const char* name) { return static_cast<wxControl*>(dialog.FindWindow(name))->GetLabelText(); };
    EXPECT_EQ(label("idLink0"), "part.stl");
    EXPECT_EQ(label("idLink2"), "Fish & Chips.bvf") << "the ampersand as itself";
    for (const char* gone : {"idLink1", "idLink3", "idLink4"})
        EXPECT_EQ(dialog.FindWindow(gone), nullptr) << gone;
}

TEST_F(WelcomeDialogGui, ALinkOpensItsFileThroughTheControllerAndMovesItToTheTop)
{
    SetRecent(0, L"/jobs/first.stl");
    SetRecent(2, L"/jobs/part.stl");
    Recorder open("Open");
    bool endedOk = false;
    RunWelcome([&](wxDialog& dialog) {
        wxWindow* link = dialog.FindWindow("idLink2");
        ASSERT_NE(link, nullptr);
        wxHyperlinkEvent click(link, link->GetId(), "about:blank");
        link->GetEventHandler()->ProcessEvent(click);
        endedOk = !dialog.IsModal() && dialog.GetReturnCode() == wxID_OK;
    });
    EXPECT_TRUE(endedOk);
    ASSERT_EQ(open.args.size(), 1u);
    std::wstring path;
    open.args[0].Get("filename").GetString(path);
    EXPECT_EQ(path, L"/jobs/part.stl");
    EXPECT_EQ(Recent(0), L"/jobs/part.stl");
    EXPECT_EQ(Recent(2), L"/jobs/first.stl");

    // A failed open leaves the dialog open and the list as it was.
    Recorder failing("Open", false);
    bool stayed = false;
    RunWelcome([&](wxDialog& dialog) {
        wxWindow* link = dialog.FindWindow("idLink2");
        ASSERT_NE(link, nullptr);
        wxHyperlinkEvent click(link, link->GetId(), "about:blank");
        link->GetEventHandler()->ProcessEvent(click);
        stayed = dialog.IsModal();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Recent(0), L"/jobs/part.stl");
}

TEST_F(WelcomeDialogGui, ButtonsOpenOrLeaveTheDialogOpen)
{
    Recorder cancelled("Open", false);
    Recorder tools("ListTools"), machine("selectmachine");
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& arg) {
        opened.push_back(arg);
        return true;
    });
    std::vector<bool> open;
    RunWelcome([&](wxDialog& dialog) {
        Press(dialog, "idLoad");
        open.push_back(dialog.IsModal());
        Choose("List Tools");
        Press(dialog, "idSetup");
        open.push_back(dialog.IsModal());
        Choose("Set Machine");
        Press(dialog, "idSetup");
        open.push_back(dialog.IsModal());
        Choose("Getting Started");
        Press(dialog, "idHelp");
        open.push_back(dialog.IsModal());
    });
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(cancelled.runs, 1) << "a cancelled prompt";
    EXPECT_EQ(tools.runs, 1);
    EXPECT_EQ(machine.runs, 1);
    EXPECT_EQ(opened, std::vector<std::string>{GetGettingStartedUrl()});

    Recorder accepted("Open");
    bool endedOk = false;
    RunWelcome([&](wxDialog& dialog) {
        Press(dialog, "idLoad2");
        endedOk = !dialog.IsModal() && dialog.GetReturnCode() == wxID_OK;
    });
    EXPECT_TRUE(endedOk);
    EXPECT_TRUE(accepted.args.at(0).IsObject());
}

TEST_F(WelcomeDialogGui, TheCommandRunsWhileAnotherCommandRuns)
{
    TestCommand busy("WelcomeBusy");
    busy.SetRunning(true);
    bool shown = false;
    RunWelcome([&](wxDialog&) { shown = true; });
    EXPECT_TRUE(shown);
    busy.SetRunning(false);
}

}  // namespace
