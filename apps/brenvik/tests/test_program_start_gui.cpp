// The program coming up for real: the main window's first activation with its
// update offer and first commands, and the whole start-up and exit as the
// program runs them, in this process under the virtual display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "AppIcon.h"
#include "Brenvik.h"
#include "LeftPane.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "MainWindowStartup.h"
#include "PreferenceStore.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"
#include "commands/FilePrompt.h"
#include "modal_hook.h"
#include "recording_command.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "view/GLView.h"
#include "window_pixels.h"

namespace {

CBrenvikDoc& Doc() { return *GetController().GetDoc(); }

void EmptyToolLibrary()
{
    CToolLibrary& tools = Doc().GetToolLibrary();
    while (tools.GetCount() > 0)
        tools.Remove(0);
}

// Presses the button with this label in the next dialog that is not a message box.
void PressInNextDialog(const wxString& label, std::vector<wxDialog*>* seen = nullptr)
{
    ModalRecorder::Get().drive = [label, seen](wxDialog* dialog) {
        if (seen)
            seen->push_back(dialog);
        for (wxWindow* child : dialog->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) {
                dialog->EndModal(button->GetId());
                return;
            }
        dialog->EndModal(wxID_CANCEL);
    };
}

// The first commands, each recorded in one list in the order they ran.
struct FirstCommands {
    std::vector<std::string> order;
    Recorder tools{"add_default_tools", true, &order};
    Recorder open{"open_stl_file", true, &order};
    Recorder fit{"FitToWindow", true, &order};
    Recorder units{"SetDefaultUnits", true, &order};
    Recorder welcome{"no_file_loaded", true, &order};
    Recorder updates{"CheckForUpdates", true, &order};
};

class FirstActivationGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        Doc().SetGeometry(std::make_shared<CPolygonModel2>());
        Doc().SetJob(std::make_shared<CJob>());
        frame = CreateMainFrame();
        frame->Show();
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
    }
    static CPreferenceStore& prefs() { return CBrenvik::GetPrefs(); }
    static int Stored(const char* key)
    {
        int value = -999;
        prefs().GetInt(key, value);
        return value;
    }
    CMainFrame* frame = nullptr;
};

TEST_F(FirstActivationGui, TheOfferThenTheFirstCommandsInOrder)
{
    FirstCommands commands;
    EmptyToolLibrary();
    prefs().Remove("ShowChanges");
    prefs().SetInt("UpdateCounter", 1);
    std::vector<wxDialog*> offers;
    PressInNextDialog("Yes", &offers);
    frame->OnFirstActivate();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(commands.order, std::vector<std::string>{"CheckForUpdates"}) << "the check runs inside the call";
    EXPECT_EQ(Stored("UpdateCounter"), 10);
    EXPECT_EQ(Stored("ShowChanges"), 55);

    PumpUntilIdle();
    EXPECT_TRUE(WaitFor([&] { return commands.order.size() == 6; }));
    EXPECT_EQ(commands.order, (std::vector<std::string>{"CheckForUpdates", "add_default_tools", "open_stl_file",
                                                         "FitToWindow", "SetDefaultUnits", "no_file_loaded"}));
    ASSERT_EQ(commands.open.args.size(), 1u);
    std::string data;
    commands.open.args[0].Get("data").GetString(data);
    EXPECT_EQ(data.size(), 11084u);
}

TEST_F(FirstActivationGui, TheOfferItsAnswerAndTheCounter)
{
    struct Case {
        bool missing;
        int stored;
        const char* answer;
        bool offered;
        int after;
    };
    const Case cases[] = {
        {true, 0, "", false, 19},  {false, 2, "", false, 1},    {false, 1, "No", true, 10},
        {false, 0, "No", true, 10}, {false, -3, "No", true, 10}, {false, 11, "", false, 10},
    };
    for (const Case& c : cases) {
        FirstCommands commands;
        Doc().GetToolLibrary().Load(L"");  // one default tool: nothing to add
        if (c.missing)
            prefs().Remove("UpdateCounter");
        else
            prefs().SetInt("UpdateCounter", c.stored);
        std::vector<wxDialog*> offers;
        std::wstring message;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            offers.push_back(dialog);
            EXPECT_EQ(dialog->GetId(), 10052);
            for (wxWindow* child : dialog->GetChildren()) {
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    message += text->GetLabel().ToStdWstring();
                if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == c.answer)
                    dialog->EndModal(button->GetId());
            }
        };
        frame->OnFirstActivate();
        EXPECT_EQ(offers.size(), c.offered ? 1u : 0u) << c.stored;
        if (c.offered) {
            EXPECT_NE(message.find(L"Would you like to check for program updates?"), std::wstring::npos) << message;
        }
        EXPECT_EQ(Stored("UpdateCounter"), c.after) << c.stored;
        PumpUntilIdle();
        EXPECT_EQ(commands.updates.runs, 0) << "No, or no offer, checks nothing";
        EXPECT_EQ(commands.tools.runs, 0) << "the library has a tool";
        EXPECT_TRUE(WaitFor([&] { return commands.welcome.runs == 1; }));
    }
}

TEST(ProgramStart, TheIconIsA512PixelPngWithTransparency)
{
    const wxImage icon = AppIconImage();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(512, 512));
    ASSERT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetAlpha(0, 0), 0);
    EXPECT_EQ(icon.GetAlpha(256, 256), 255);
    EXPECT_TRUE(AppIcon().IsOk());
}

class ProgramStartGui : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetFilePromptShownHook({});
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
    }
};

// A start as the program makes it: an empty model and job, no update offer
// due, the commands the start queues that are not built here recorded in
// their order, and the question of units answered No.
struct RecordedStart {
    RecordedStart()
    {
        Doc().SetGeometry(std::make_shared<CPolygonModel2>());
        Doc().SetJob(std::make_shared<CJob>());
        CBrenvik::GetPrefs().SetInt("UpdateCounter", 1);
        PressInNextDialog("No");
    }
    std::vector<std::string> order;
    Recorder tools{"add_default_tools", true, &order}, units{"SetDefaultUnits", true, &order},
        welcome{"no_file_loaded", true, &order}, updates{"CheckForUpdates", true, &order};
};

TEST_F(ProgramStartGui, TheProgramShowsTheDemoPartAsksItsQuestionsAndKeepsItsFilesAtExit)
{
    const std::filesystem::path userDir(ToUtf8(GetUserDataDir()));
    CreateFolderIfMissing(GetUserDataDir(), 0700);
    // As the program's start reads them; afterwards the store is left without a file again.
    LoadUserSettings(CBrenvik::GetPrefs());
    struct Unload {
        ~Unload() { CBrenvik::GetPrefs().Load(L""); }
    } unload;
    std::filesystem::remove(userDir / "tools.json");
    EmptyToolLibrary();

    // The real demo import and fit run; the commands not built here are recorded.
    RecordedStart start;
    std::vector<std::string>& order = start.order;
    Recorder &welcome = start.welcome, &updates = start.updates;

    CMainFrame* frame = BringUpMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Brenvik V9.55");
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(ToUtf8(CBrenvik::GetPrefs().GetPath()))) << "saved at start";
    ASSERT_TRUE(WaitFor([&] { return welcome.runs == 1; }));
    // Without a tools file the library starts with its one default tool, so no defaults are added.
    EXPECT_EQ(Doc().GetToolLibrary().GetCount(), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"SetDefaultUnits", "no_file_loaded"}));
    EXPECT_EQ(updates.runs, 0);
    PumpUntilIdle();

    // The demo part, fitted, in the middle of the view; the job panel on the left.
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(Doc().GetGeometry());
    ASSERT_NE(model, nullptr);
    const BoundingBox box = model->GetBoundingBox(false);
    EXPECT_NEAR(box.max.x - box.min.x, 50, 1e-3);
    EXPECT_NEAR(box.max.z - box.min.z, 6, 1e-3);
    const wxImage shown = ReadViewPixels(frame->GetView());
    ASSERT_TRUE(shown.IsOk());
    const int w = shown.GetWidth(), h = shown.GetHeight();
    EXPECT_TRUE(IsGold(shown, w / 2, h / 2));
    EXPECT_FALSE(IsGold(shown, 3, 3));
    EXPECT_FALSE(IsGold(shown, w - 3, h - 3));
    EXPECT_EQ(frame->GetLeftPane()->GetPosition().x, 0);
    EXPECT_GT(frame->GetView()->GetPosition().x, 0);

    // A menu item found by its label runs "Open", whose prompt is cancelled.
    ModalRecorder::Get().drive = nullptr;
    int prompts = 0;
    SetFilePromptShownHook([&](wxFileDialog&) {
        ++prompts;
        return std::wstring();
    });
    wxMenuItem* openItem = nullptr;
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        CollectMenuItems(items, frame->GetMenuBar()->GetMenu(i));
    for (wxMenuItem* item : items)
        if (item->GetItemLabel() == "&Open")
            openItem = item;
    ASSERT_NE(openItem, nullptr);
    wxCommandEvent click(wxEVT_MENU, openItem->GetId());
    frame->ProcessWindowEvent(click);
    EXPECT_EQ(prompts, 1);

    // Closing keeps the window's place; the exit writes the settings and the tools.
    frame->Close();
    ASSERT_TRUE(WaitFor([] { return GetMainFrame() == nullptr; }));
    EXPECT_TRUE(SaveAtExit());
    std::ifstream config(ToUtf8(CBrenvik::GetPrefs().GetPath()));
    std::stringstream text;
    text << config.rdbuf();
    for (const char* key : {"WindowSizeX", "RoughingPercent", "RetractHeight", "ShowChanges", "UpdateCounter"})
        EXPECT_NE(text.str().find(key), std::string::npos) << key;
    EXPECT_TRUE(std::filesystem::exists(userDir / "tools.json"));
}

// The dialog layouts of img/ beside the program, gone for the scope as from a
// program copied without that folder: the application folder is an empty one
// and the layouts start-up loaded are unloaded, then loaded again.
class WithoutResourceFolder {
public:
    WithoutResourceFolder() : savedAppDir(GetAppDir()), staged(FsPath(GetImgDir()))
    {
        SetAppDir(ToWide(app.path().string()) + L"/");
        for (const std::filesystem::path& file : StagedFiles()) {
            // Start-up names them one way, a dialog that loads its own file another.
            wxXmlResource::Get()->Unload(wxString::FromUTF8(file.string()));
            wxXmlResource::Get()->Unload(wxString::FromUTF8(staged.string() + "/" + file.filename().string()));
        }
    }
    ~WithoutResourceFolder()
    {
        SetAppDir(savedAppDir);
        for (const std::filesystem::path& file : StagedFiles())
            wxXmlResource::Get()->Load(wxString::FromUTF8(file.string()));
    }
    WithoutResourceFolder(const WithoutResourceFolder&) = delete;
    WithoutResourceFolder& operator=(const WithoutResourceFolder&) = delete;

    std::string ImgFolder() const { return app.path().string() + "/img/"; }

private:
    std::vector<std::filesystem::path> StagedFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(staged))
            if (entry.path().extension() == ".xrc")
                files.push_back(entry.path());
        return files;
    }

    TempDir app;
    std::wstring savedAppDir;
    std::filesystem::path staged;
};

// Started without its resource folder the program said nothing and died in
// the welcome dialog, which bound buttons it never got. It names the layout
// and where it looked, and goes on without the welcome.
TEST_F(ProgramStartGui, WithoutItsResourceFolderTheProgramSaysWhichAndGoesOn)
{
    WithoutResourceFolder gone;
    ScriptedPlatform& platform = ScriptedPlatform::Get();
    platform.shown.clear();
    Doc().SetGeometry(std::make_shared<CPolygonModel2>());
    Doc().SetJob(std::make_shared<CJob>());
    CBrenvik::GetPrefs().SetInt("UpdateCounter", 1);
    std::vector<std::string> order;
    Recorder tools("add_default_tools", true, &order), units("SetDefaultUnits", true, &order),
        updates("CheckForUpdates", true, &order);
    PressInNextDialog("No");

    CMainFrame* frame = BringUpMainWindow();
    ASSERT_NE(frame, nullptr);
    auto welcomeMessages = [&platform] {
        std::vector<std::wstring> found;
        for (const auto& shown : platform.shown)
            if (shown.message.find(L"WELCOME_DIALOG") != std::wstring::npos)
                found.push_back(shown.message);
        return found;
    };
    ASSERT_TRUE(WaitFor([&] { return !welcomeMessages().empty(); }));
    PumpUntilIdle();
    const std::vector<std::wstring> messages = welcomeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"The dialog resource \"WELCOME_DIALOG\" could not be loaded: the folder " +
                               ToWide(gone.ImgFolder()) + L" does not exist.");
    EXPECT_EQ(units.args.size(), 1u);

    // The program goes on: its window is up and its commands run.
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_NE(std::dynamic_pointer_cast<CPolygonModel2>(Doc().GetGeometry()), nullptr);
    ModalRecorder::Get().drive = nullptr;
    int prompts = 0;
    SetFilePromptShownHook([&](wxFileDialog&) {
        ++prompts;
        return std::wstring();
    });
    RunCommandJson("Open");
    EXPECT_EQ(prompts, 1);
}

// A library an earlier build saved with a tool the editors no longer make (an
// overall length of 300 mm): the program starts with the other tools, says
// which tool was left out and where the file as it was is kept, and its exit
// save leaves that copy alone.
TEST_F(ProgramStartGui, ToolsTheLibraryLeavesOutAreNamedAndTheirFileKept)
{
    const std::filesystem::path userDir(ToUtf8(GetUserDataDir()));
    CreateFolderIfMissing(GetUserDataDir(), 0700);
    const std::string kept = "[" +
                             std::string(R"({"displayInch":false,"diameter":6,"cornerRadius":0,"taperAngle":0,)") +
                             R"("numFlutes":2,"fluteLength":20,"shaftDiameter":6,"overallLength":50,"toolNumber":1,)" +
                             R"("feedrate":800,"plungerate":200,"stepover":2,"depthPerPass":1,"rpm":12000,)" +
                             R"("uuid":"TOOL-kept-one","description":"kept"},)" +
                             R"({"displayInch":false,"diameter":6,"cornerRadius":0,"taperAngle":0,)" +
                             R"("numFlutes":2,"fluteLength":20,"shaftDiameter":6,"overallLength":300,"toolNumber":2,)" +
                             R"("feedrate":800,"plungerate":200,"stepover":2,"depthPerPass":1,"rpm":12000,)" +
                             R"("uuid":"TOOL-long-one","description":"long reach"}])";
    std::ofstream(userDir / "tools.json", std::ios::binary) << kept;
    ScriptedPlatform& platform = ScriptedPlatform::Get();
    platform.shown.clear();
    RecordedStart start;

    CMainFrame* frame = BringUpMainWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return start.welcome.runs == 1; }));
    PumpUntilIdle();
    ASSERT_EQ(Doc().GetToolLibrary().GetCount(), 1);
    EXPECT_EQ(Doc().GetToolLibrary().GetTool(0)->GetDescription(), L"kept");
    std::vector<std::wstring> warnings;
    for (const auto& shown : platform.shown)
        if (shown.title == L"Warning")
            warnings.push_back(shown.message);
    ASSERT_EQ(warnings.size(), 1u);
    const std::wstring copy = Doc().GetToolLibrary().GetRefusedCopy();
    ASSERT_FALSE(copy.empty());
    for (const std::wstring& words :
         {std::wstring(L"\"long reach\""), std::wstring(L"Overall Length 300 mm is not within 0.1 mm to 200 mm"),
          copy})
        EXPECT_NE(warnings[0].find(words), std::wstring::npos) << ToUtf8(warnings[0]);

    frame->Close();
    ASSERT_TRUE(WaitFor([] { return GetMainFrame() == nullptr; }));
    EXPECT_TRUE(SaveAtExit());
    std::stringstream copied;
    copied << std::ifstream(ToUtf8(copy), std::ios::binary).rdbuf();
    EXPECT_EQ(copied.str(), kept);
    CToolLibrary saved;
    ASSERT_TRUE(saved.LoadJSON(ToWide((userDir / "tools.json").string())));
    EXPECT_EQ(saved.GetCount(), 1);
    EXPECT_TRUE(saved.GetLoadRefusals().empty());
    std::filesystem::remove(ToUtf8(copy));
    std::filesystem::remove(userDir / "tools.json");
    EmptyToolLibrary();
}

TEST_F(ProgramStartGui, AToolLibraryThatCannotBeSavedIsReported)
{
    TempDir dir;
    // A file where the folder should be: nothing can be written below it, whoever runs the test.
    const std::string blocker = dir.Write("blocker", "x");
    const std::wstring path = ToWide(blocker + "/tools.json");
    CToolLibrary& tools = Doc().GetToolLibrary();
    tools.LoadJSON(path);
    EXPECT_FALSE(SaveAtExit());
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(path), std::wstring::npos) << ToUtf8(ModalRecorder::Get().shown[0].message);
    tools.LoadJSON(ToWide((dir.path() / "tools.json").string()));
}

}  // namespace
