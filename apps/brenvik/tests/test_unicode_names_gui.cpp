// Folders and files whose names go beyond ASCII, the whole way a user goes,
// under a home folder named that way too: start, open every kind of file, save
// the job and the G-code, export the relief, pick a recent file, and find the
// settings again after a restart. The names hold accents, CJK letters and
// spaces, as localised desktops ("Téléchargements", "図面") have them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <wx/filedlg.h>
#include <wx/image.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "PostsDir.h"
#include "PreferenceStore.h"
#include "RecentFiles.h"
#include "StepFixtures.h"
#include "app_test_support.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "command_fixtures.h"
#include "commands/FilePrompt.h"
#include "dialog_driver.h"
#include "dlgImageSettings.h"
#include "drawing_fixtures.h"
#include "inspect_test_support.h"
#include "modal_hook.h"
#include "save_prompt_answers.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UnicodeNamesGui : public InspectTest {
protected:
    void SetUp() override
    {
        InspectTest::SetUp();
        home = root.path() / "Jörg Müller";
        docs = home / "Téléchargements" / "図面 部品";
        fs::create_directories(docs);
        setenv("HOME", home.c_str(), 1);
        // The orientation dialog waits for the user; its place is taken.
        replacedOrient = ReplaceRegisteredCommand(&orient);
    }
    void TearDown() override
    {
        SetFilePromptShownHook({});
        if (replacedOrient)
            ReplaceRegisteredCommand(replacedOrient);
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
        SetPrefs(&prefs);
        InspectTest::TearDown();
    }

    std::string In(const std::string& name) const { return (docs / name).string(); }

    // Runs what the open queued, and what that queued in turn.
    static void RunQueue()
    {
        for (int round = 0; round < 5 && CBrenvik::GetInstance().GetQueueLength() > 0; ++round) {
            CBrenvik::GetInstance().RunQueuedCommands();
            PumpUntilIdle();
        }
    }
    // Opens the file as a dropped file or a typed name is opened.
    static void Open(const std::string& path)
    {
        json_value args = json_value::Object();
        args["filename"].SetString(path);
        std::string text;
        args.Write(text);
        EXPECT_TRUE(RunCommandJson("Open", text)) << path;
        RunQueue();
    }
    template <class Model>
    static std::shared_ptr<Model> Loaded()
    {
        return std::dynamic_pointer_cast<Model>(doc().GetGeometry());
    }
    static Point PolygonSize() { return Loaded<CPolygonModel2>()->GetBoundingBox(false).GetSize(); }
    // No step of the journey may end in an error box.
    void ExpectNoBoxes(const char* step)
    {
        for (const auto& box : ModalRecorder::Get().shown)
            ADD_FAILURE() << step << ": " << ToUtf8(box.caption) << ": " << ToUtf8(box.message);
        for (const auto& box : platform().shown)
            if (!box.question)  // the thickness asked of a drawing is no error
                ADD_FAILURE() << step << ": " << ToUtf8(box.title) << ": " << ToUtf8(box.message);
        ModalRecorder::Get().shown.clear();
        platform().shown.clear();
    }

    TempDir root;
    fs::path home, docs;
    TestCommand orient{"orientgeometry"};
    CCAMCommand* replacedOrient = nullptr;
    // Outlives the main window, which saves its recent files into it when destroyed.
    std::unique_ptr<CPreferenceStore> store;
};

TEST_F(UnicodeNamesGui, EveryFileKindOpensAndSavesAndTheSettingsOutliveARestart)
{
    // Start: the user's folder is made under HOME and the settings are read from it.
    store = std::make_unique<CPreferenceStore>();
    LoadUserSettings(*store);
    const fs::path userDir = home / ".Brenvik";
    EXPECT_EQ(GetUserDataDir(), WidePath(userDir) + L"/");
    EXPECT_TRUE(fs::is_directory(userDir / "machines"));
    EXPECT_EQ(store->GetPath(), WidePath(userDir / "config.json"));
    ExpectNoBoxes("start");
    SetPrefs(store.get());
    store->SetBool("DisplayMM", true);
    CMainFrame* frame = CreateMainFrame();
    frame->Show();
    ASSERT_TRUE(WaitUntilShown(frame));
    PumpUntilIdle();
    // Millimetres for the models, as the files were drawn.
    UnitQuestionAnswer units(0);

    // An STL chosen in File > Open's prompt; the prompt's folder is remembered.
    const std::string stl = In("pièce ébauche.stl");
    std::ofstream(stl, std::ios::binary) << BinaryStl(BoxRecords(40, 30, 10));
    SetFilePromptShownHook([&](wxFileDialog&) { return ToWide(stl); });
    ASSERT_TRUE(RunCommandJson("Open"));
    SetFilePromptShownHook({});
    RunQueue();
    ASSERT_NE(Loaded<CPolygonModel2>(), nullptr);
    EXPECT_NEAR(PolygonSize().x, 40, 1e-4);
    EXPECT_EQ(units.asked, 1);
    std::wstring lastOpen;
    EXPECT_TRUE(store->GetString("LastOpenPath", lastOpen));
    EXPECT_EQ(lastOpen, WidePath(docs));
    ExpectNoBoxes("STL");

    // STEP, DXF and SVG by name, as a dropped file or a recent file is opened.
    const std::string step = In("箱 モデル.step");
    const std::string written = (root.path() / "written.step").string();
    ASSERT_TRUE(WriteStep(written, {MakeBox(0, 0, 0, 20, 10, 5)}));
    fs::rename(written, step);
    Open(step);
    ASSERT_NE(Loaded<CPolygonModel2>(), nullptr);
    EXPECT_NEAR(PolygonSize().x, 20, 1e-3);
    ExpectNoBoxes("STEP");

    const std::string dxf = In("Música plano.dxf");
    fs::copy_file(std::string(DRAWING_FIXTURES_DIR) + "/mixed_part.dxf", dxf);
    platform().dimensionAnswers.push_back(4.0);
    Open(dxf);
    ASSERT_NE(Loaded<CPolygonModel2>(), nullptr);
    EXPECT_NEAR(PolygonSize().z, 4.0, 1e-5);
    ExpectNoBoxes("DXF");

    const std::string svg = In("support été.svg");
    std::ofstream(svg) << SvgRectangle(144, 72);
    platform().dimensionAnswers.push_back(6.0);
    Open(svg);
    ASSERT_NE(Loaded<CPolygonModel2>(), nullptr);
    EXPECT_NEAR(PolygonSize().z, 6.0, 1e-5);
    ExpectNoBoxes("SVG");

    // A picture becomes a relief; its settings are accepted as offered.
    const std::string png = In("Загрузки рельеф.png");
    ASSERT_TRUE(wxImage(40, 20).SaveFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        if (dialog->GetId() == CdlgImageSettings::kDialogId)
            PressButton(dialog, wxID_OK);
    };
    Open(png);
    ModalRecorder::Get().drive = nullptr;
    ASSERT_NE(Loaded<bvReliefModel>(), nullptr);
    EXPECT_EQ(Loaded<bvReliefModel>()->GetWidth(), 40);
    ExpectNoBoxes("image");

    // The relief exported as a picture and as a mesh, through the real save prompts.
    {
        InFolder here(docs);
        AnswerSavePrompt("relief exporté.png");
        ASSERT_TRUE(RunCommandJson("SaveReliefAsBitmap"));
        wxImage exported;
        EXPECT_TRUE(exported.LoadFile(wxString::FromUTF8(In("relief exporté.png")), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(exported.GetWidth(), 40);
        AnswerSavePrompt("relief exporté.stl");
        ASSERT_TRUE(RunCommandJson("SaveSTL"));
        EXPECT_GT(ReadAll(In("relief exporté.stl")).size(), 84u);
    }
    ModalRecorder::Get().drive = nullptr;
    ExpectNoBoxes("export");

    // The job saved and opened again.
    const std::string jobFile = In("travail 家.bvf");
    SetFilePromptShownHook([&](wxFileDialog&) { return ToWide(jobFile); });
    ASSERT_TRUE(RunCommandJson("SaveJob"));
    SetFilePromptShownHook({});
    ASSERT_TRUE(fs::is_regular_file(jobFile));
    doc().SetGeometry(nullptr);
    doc().MarkUnchanged();  // the job was saved just now: nothing to ask about
    Open(jobFile);
    ASSERT_NE(Loaded<bvReliefModel>(), nullptr);
    EXPECT_EQ(Loaded<bvReliefModel>()->GetHeight(), 20);
    ExpectNoBoxes("job");

    // G-code through a definition in a folder of that kind.
    const fs::path posts = docs / "Postprozessoren Ü";
    fs::create_directory(posts);
    fs::copy_file(FsPath(GetPostsDir()) / "GRBL_mm.con", posts / "Fräse 家.con");
    services.postsFolder = WidePath(posts) + L"/";
    LoadBox();
    Setup(0).AddOp(MovesOp(LineMoves(Pointf(0, 0, 0), Pointf(10, 0, -1)), L"Tasche"));
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::string gcode = In("programme fraisé.nc");
    saveDialog.answers = {{ToWide(gcode)}};
    Inspect().OnSave();
    ASSERT_EQ(saveDialog.requests.size(), 1u);
    EXPECT_NE(ReadAll(gcode).find("G1"), std::string::npos);
    Inspect().Finish();
    ExpectNoBoxes("G-code");

    // The STEP model picked from Recent Files opens again (the list holds the five newest).
    doc().MarkUnchanged();  // the G-code step's job is not kept: nothing to ask about
    frame->CreateMenus();
    const RecentFiles& recent = frame->GetRecentFiles();
    int index = -1;
    for (int i = 0; i < NUM_RECENT_FILES; ++i)
        if (recent.Get(i) == ToWide(step))
            index = i;
    ASSERT_GE(index, 0) << "the STEP model is among the recent files";
    wxCommandEvent pick(wxEVT_MENU, kFirstRecentFileId + index);
    pick.SetEventObject(frame);
    frame->ProcessWindowEvent(pick);
    RunQueue();
    ASSERT_NE(Loaded<CPolygonModel2>(), nullptr);
    EXPECT_NEAR(PolygonSize().y, 10, 1e-3);
    EXPECT_EQ(recent.Get(0), ToWide(step));
    ExpectNoBoxes("recent file");

    // A changed preference, saved at exit, is there after a restart, and so
    // are the names the settings hold.
    store->SetBool("DisplayThickLines", false);
    frame->Destroy();
    PumpUntilIdle();
    EXPECT_TRUE(store->Save());
    SetPrefs(&prefs);
    store.reset();
    CPreferenceStore restarted;
    LoadUserSettings(restarted);
    bool thick = true;
    EXPECT_TRUE(restarted.GetBool("DisplayThickLines", thick));
    EXPECT_FALSE(thick);
    std::wstring first;
    EXPECT_TRUE(restarted.GetString("Recent0", first));
    EXPECT_EQ(first, ToWide(step));
    EXPECT_TRUE(restarted.GetString("LastOpenPath", lastOpen));
    EXPECT_EQ(lastOpen, WidePath(docs));
    ExpectNoBoxes("restart");
}

}  // namespace
