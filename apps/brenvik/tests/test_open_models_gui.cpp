// "open_step_file" and "open_bsf_file" with a real window under Xvfb, run by
// name: the model, the fresh or kept job, the follow-up queue and the boxes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <wx/app.h>
#include <wx/frame.h>

#include <BRepPrimAPI_MakeSphere.hxx>

#include "Brenvik.h"
#include "Command.h"
#include "Registrations.h"
#include "StepFixtures.h"
#include "app_test_support.h"
#include "modal_hook.h"
#include "recorded_progress_window.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Stock.h"
#include "command_fixtures.h"
#include "commands/ImportWindow.h"
#include "stepimport/StepImport.h"
#include "temp_dir.h"

// The library's macro would rewrite any later member of that name in the
// files compiled in one batch with this one.
#undef Handle

namespace {

class OpenModelsGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        RegisterEverything();
        window = new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(800, 600));
        window->Show();
        wxTheApp->SetTopWindow(window);
        doc()->SetGeometry(nullptr);
        doc()->GetJob()->SetRetractHeight(77.0);
        CBrenvik::GetInstance().ClearQueue();
        // The stand-ins take the real commands' places while the test runs.
        replacedOrient = ReplaceRegisteredCommand(&orient);
        replacedFit = ReplaceRegisteredCommand(&fit);
        // Each test opens its files into a document with nothing left to save.
        doc()->MarkUnchanged();
    }
    void TearDown() override
    {
        for (CCAMCommand* real : {replacedOrient, replacedFit})
            if (real)
                ReplaceRegisteredCommand(real);
        wxTheApp->SetTopWindow(nullptr);
        window->Destroy();
        PumpUntilIdle();
        CBrenvik::GetInstance().ClearQueue();
        AppTest::TearDown();
    }

    static CBrenvikDoc* doc() { return CBrenvik::GetInstance().GetDoc(); }
    std::shared_ptr<CPolygonModel2> Model() { return std::dynamic_pointer_cast<CPolygonModel2>(doc()->GetGeometry()); }

    // Stand-ins for the follow-up commands record the order they run in.
    std::vector<std::string> ran;
    TestCommand orient{"orientgeometry", [this](TestCommand&, json_value& args) {
                           bool fixed = false;
                           args.Get("fileUnitsFixed").GetBool(fixed);
                           ran.push_back(fixed ? "orientgeometry fixed" : "orientgeometry");
                           return true;
                       }};
    TestCommand fit{"FitToWindow", [this](TestCommand&, json_value&) {
                        ran.push_back("FitToWindow");
                        return true;
                    }};

    // Runs the queue as the event loop would, the deferred calls included.
    void RunFollowUps()
    {
        CBrenvik::GetInstance().RunQueuedCommands();
        PumpUntilIdle();
        CBrenvik::GetInstance().RunQueuedCommands();
    }

    CCAMCommand* replacedOrient = nullptr;
    CCAMCommand* replacedFit = nullptr;
    wxFrame* window = nullptr;
    TempDir dir;
};

TEST_F(OpenModelsGui, StepBoxMakesAFreshJobAndQueuesOrientBeforeFit)
{
    const std::string path = dir / "box.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(0, 0, 0, 40, 30, 10)}));
    ASSERT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + path + "\"}"));
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Model()->GetObjectCount(), 1);
    EXPECT_NE(doc()->GetJob()->GetRetractHeight(), 77.0);
    RunFollowUps();
    EXPECT_EQ(ran, (std::vector<std::string>{"orientgeometry fixed", "FitToWindow"}));
    EXPECT_FALSE(FindCommand("open_step_file")->IsRunning());
}

TEST_F(OpenModelsGui, StepWithoutSolidShowsTheBoxAndLeavesTheDocument)
{
    const std::string shell = dir / "shell.step";
    ASSERT_TRUE(WriteStep(shell, {BRepPrimAPI_MakeBox(1, 1, 1).Shell()}));
    EXPECT_FALSE(RunCommandJson("open_step_file", R"({"filename": ")" + shell + "\"}"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"STEP Load Error");
    EXPECT_NE(platform().shown[0].message.find(L"The file contained no geometry"), std::wstring::npos);
    EXPECT_NE(platform().shown[0].message.find(L"shell.step"), std::wstring::npos);
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
    EXPECT_EQ(doc()->GetJob()->GetRetractHeight(), 77.0);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);
    // Nothing is left running: the next command starts at once.
    const std::string box = dir / "box.step";
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 1, 1, 1)}));
    EXPECT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + box + "\"}"));
}

// A solid placed (by the file's own units) where no job can place a part is
// refused whole, naming how far it reaches; one just inside opens.
TEST_F(OpenModelsGui, StepModelPastAJobsReachIsRefusedNamingIt)
{
    const std::string far = dir / "far.step", near = dir / "near.step";
    ASSERT_TRUE(WriteStep(far, {MakeBox(0, 0, 0, 40, 30, 10), MakeBox(-200000, 0, 0, 40, 30, 10)}));
    ASSERT_TRUE(WriteStep(near, {MakeBox(99950, -99970, 0, 40, 30, 10)}));
    EXPECT_FALSE(RunCommandJson("open_step_file", R"({"filename": ")" + far + "\"}"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"STEP Load Error");
    EXPECT_EQ(platform().shown[0].message,
              L"The model reaches 7874.0 in from the origin, farther than the 3937.0 in within which a job places "
              L"its parts. Move it nearer the origin in the program that made the file.\n" +
                  ToWide(far));
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);

    platform().shown.clear();
    ASSERT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + near + "\"}"));
    ASSERT_NE(Model(), nullptr);
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_NEAR(Model()->GetBoundingBox(false).max.x, 99990, 1e-2);
}

// A solid the mesher fails on: the part opens with the other one, and the
// user is told that one of the two is left out.
TEST_F(OpenModelsGui, StepSolidTheMesherFailsOnIsLeftOutAndSaid)
{
    const std::string path = dir / "one_bad.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(0, 0, 0, 40, 30, 10), MakeUnmeshableCube(50, 0, 0, 10)}));
    ASSERT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + path + "\"}"));
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Model()->GetObjectCount(), 1);
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_NE(platform().shown[0].message.find(L"1 of 2 solids could not be meshed and is left out."),
              std::wstring::npos)
        << platform().shown[0].message;
    EXPECT_NE(platform().shown[0].message.find(L"one_bad.step"), std::wstring::npos);
}

// What did not happen is not said: a file whose one solid the mesher fails on
// holds geometry, and a file cut short failed to be read.
TEST_F(OpenModelsGui, StepFilesThatOpenNoPartSayWhy)
{
    const std::string unmeshable = dir / "all_bad.step", whole = dir / "box.step";
    ASSERT_TRUE(WriteStep(unmeshable, {MakeUnmeshableCube(0, 0, 0, 10)}));
    ASSERT_TRUE(WriteStep(whole, {MakeBox(0, 0, 0, 40, 30, 10)}));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = dir.Write("cut.step", bytes.substr(0, bytes.size() / 2));
    const struct {
        std::string path;
        const wchar_t* said;
    } cases[] = {
        {unmeshable, L"No solid of the file could be meshed.\n1 of 1 solids could not be meshed and is left out."},
        {cut, L"cut.step could not be read: the STEP reader failed on it"},
    };
    for (const auto& c : cases) {
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson("open_step_file", R"({"filename": ")" + c.path + "\"}"));
        ASSERT_EQ(platform().shown.size(), 1u);
        const std::wstring& message = platform().shown[0].message;
        EXPECT_NE(message.find(c.said), std::wstring::npos) << message;
        EXPECT_EQ(message.find(L"no geometry"), std::wstring::npos) << message;
        EXPECT_EQ(doc()->GetGeometry(), nullptr);
    }
}

// Cancel pressed while a 200 mm sphere is read and meshed (the dialog answers
// as its button from its fifth update, a quarter second in): each open ends
// with nothing shown, and the opened box, its job and the saved state stay.
// The window says that the import is stopping and stays until the library's
// work has ended, so nothing runs on unseen once it is gone.
TEST_F(OpenModelsGui, CancelledStepOpenLeavesTheDocument)
{
    const std::string box = dir / "box.step", sphere = dir / "sphere.step";
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 40, 30, 10)}));
    ASSERT_TRUE(WriteStep(sphere, {BRepPrimAPI_MakeSphere(100.0).Shape()}));
    ASSERT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + box + "\"}"));
    CBrenvik::GetInstance().ClearQueue();
    doc()->MarkUnchanged();
    const std::shared_ptr<CGeometry> geometry = doc()->GetGeometry();
    const CJob* job = doc()->GetJob().get();

    auto log = std::make_shared<ProgressLog>();
    SetProgressWindowFactory([log](const std::wstring& title, const std::wstring&, int, ProgressWindowStyle style) {
        log->title = title;
        log->style = style;
        log->open = true;
        return std::make_unique<RecordedProgressWindow>(log, 5);
    });
    for (const char* replace : {"false", "true"}) {
        log->updates = 0;
        EXPECT_FALSE(RunCommandJson("open_step_file",
                                    R"({"filename": ")" + sphere + R"(", "replace": )" + replace + "}"))
            << replace;
        EXPECT_GE(log->updates, 5) << replace;
        EXPECT_FALSE(log->open) << replace;
        ASSERT_FALSE(log->messages.empty()) << replace;
        EXPECT_EQ(log->messages.back(), L"Stopping\u2026") << replace;
        EXPECT_EQ(doc()->GetGeometry(), geometry) << replace;
        EXPECT_EQ(doc()->GetJob().get(), job) << replace;
        EXPECT_EQ(Model()->GetObjectCount(), 1) << replace;
        EXPECT_FALSE(doc()->HasUnsavedChanges()) << replace;
        EXPECT_TRUE(platform().shown.empty()) << replace;
        EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u) << replace;
    }
    SetProgressWindowFactory(nullptr);
    EXPECT_FALSE(FindCommand("open_step_file")->IsRunning());
    EXPECT_EQ(log->title, L"Loading STEP file");
}

// The progress display names each phase as the import reaches it. A sphere
// of 100 mm (a 2 KB file) on a computer playing 128 MB is refused with what
// its mesh needs and what the computer has, never as a file too large; on
// this computer it opens.
TEST_F(OpenModelsGui, StepNamesItsPhasesAndRefusesOnlyWhatTheComputerCannotHold)
{
    const std::string sphere = dir / "sphere.step";
    ASSERT_TRUE(WriteStep(sphere, {BRepPrimAPI_MakeSphere(50.0).Shape()}));
    auto log = std::make_shared<ProgressLog>();
    SetProgressWindowFactory([log](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
        log->open = true;
        return std::make_unique<RecordedProgressWindow>(log, 0);
    });
    {
        const bv::ScopedComputerMemory small(std::uint64_t(128) << 20);
        EXPECT_FALSE(RunCommandJson("open_step_file", R"({"filename": ")" + sphere + "\"}"));
    }
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"STEP Load Error");
    const std::wstring& message = platform().shown[0].message;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's runtime alone holds most of the worker's room on a
    // computer of 128 MB: the worker is ended by its limit, which names
    // memory, before the estimate is made.
    EXPECT_EQ(message.rfind(L"sphere.step needs ", 0), 0u) << message;
#else
    EXPECT_EQ(message.rfind(L"sphere.step needs about ", 0), 0u) << message;
    EXPECT_NE(message.find(L" MB for its mesh; this computer has 128 MB.\n"), std::wstring::npos) << message;
#endif
    EXPECT_EQ(message.find(L"too large"), std::wstring::npos) << message;
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
    ASSERT_FALSE(log->messages.empty());
    EXPECT_EQ(log->messages.front(), L"Reading the file\n" + ToWide(sphere));

    log->messages.clear();
    EXPECT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + sphere + "\"}"));
    SetProgressWindowFactory(nullptr);
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Model()->GetObjectCount(), 1);
    EXPECT_EQ(platform().shown.size(), 1u);
    ASSERT_FALSE(log->messages.empty());
    EXPECT_EQ(log->messages.back(), L"Meshing solids\n" + ToWide(sphere));
}

TEST_F(OpenModelsGui, StepReplaceKeepsOperationsAndRefitsStockForGood)
{
    const std::string small = dir / "small.step", large = dir / "large.step";
    ASSERT_TRUE(WriteStep(small, {MakeBox(0, 0, 0, 10, 10, 5)}));
    ASSERT_TRUE(WriteStep(large, {MakeBox(0, 0, 0, 80, 60, 20)}));
    ASSERT_TRUE(RunCommandJson("open_step_file", R"({"filename": ")" + small + "\"}"));
    ASSERT_TRUE(doc()->GetJob()->AddMachineOp(CreateMachineOp("pocket")));
    doc()->ClearUndo();
    const double retract = doc()->GetJob()->GetRetractHeight();

    struct Case {
        const char* replace;
        bool keeps;
    } cases[] = {{"true", true}, {"1", false}};
    for (const Case& c : cases) {
        if (doc()->GetJob()->GetSetup(0)->GetOpCount() == 0)
            ASSERT_TRUE(doc()->GetJob()->AddMachineOp(CreateMachineOp("pocket")));
        // An open that drops the operations asks first; the user lets them go.
        if (!c.keeps)
            ModalRecorder::Get().answers = {wxID_NO};
        ASSERT_TRUE(RunCommandJson("open_step_file",
                                   R"({"filename": ")" + large + R"(", "replace": )" + c.replace + "}"))
            << c.replace;
        EXPECT_EQ(doc()->GetJob()->GetSetup(0)->GetOpCount(), c.keeps ? 1u : 0u) << c.replace;
        const BoundingBox stock = doc()->GetJob()->GetStock()->GetBoundingBox();
        EXPECT_GE(stock.max.x - stock.min.x, 80.0 - 1e-3) << c.replace;
        if (c.keeps) {
            EXPECT_EQ(doc()->GetJob()->GetRetractHeight(), retract);
            // The refit is not undoable: undo cannot bring the small stock back.
            doc()->Undo();
            const BoundingBox after = doc()->GetJob()->GetStock()->GetBoundingBox();
            EXPECT_GE(after.max.x - after.min.x, 80.0 - 1e-3);
        }
        CBrenvik::GetInstance().ClearQueue();
    }
}

TEST_F(OpenModelsGui, BsfWithTwoGroupsMakesTwoObjects)
{
    const std::string path = dir.Write("two.bsf",
                                       "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\n"
                                       "g top\nf 1 2 3\nl 1 2 3 1\nl 2 4\n"
                                       "g side\nf 1 2 4\nf 1 1 2\n"
                                       "g lines\nl 1 3\n");
    ASSERT_TRUE(RunCommandJson("open_bsf_file", R"({"filename": ")" + path + R"(", "replace": true})"));
    ASSERT_NE(Model(), nullptr);
    ASSERT_EQ(Model()->GetObjectCount(), 2);
    const bvPolygonObject& top = *Model()->GetObject(0);
    EXPECT_EQ(top.GetClosedPolylines().size(), 1u);
    EXPECT_EQ(top.GetOpenPolylines().size(), 1u);
    EXPECT_EQ(top.GetClosedPolylines()[0].points.size(), 4u);
    std::vector<CFace2> faces;
    Model()->GetObject(1)->ForEachTriangle([&](const CFace2& f) {
        faces.push_back(f);
        return true;
    });
    ASSERT_EQ(faces.size(), 2u);  // the collinear triangle stays, with a zero normal
    EXPECT_NEAR(faces[0].normal.y, -1.0f, 1e-6f);
    EXPECT_EQ(faces[1].normal.Length(), 0.0);
    EXPECT_NE(doc()->GetJob()->GetRetractHeight(), 77.0);  // "replace" is ignored: a fresh job
    RunFollowUps();
    EXPECT_EQ(ran, (std::vector<std::string>{"orientgeometry fixed", "FitToWindow"}));
}

TEST_F(OpenModelsGui, BsfWithoutTrianglesOrUnreadableSaysSo)
{
    const std::string lines = dir.Write("lines.bsf", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    for (const std::string& path : {lines, dir / "missing.bsf"}) {
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson("open_bsf_file", R"({"filename": ")" + path + "\"}")) << path;
        ASSERT_EQ(platform().shown.size(), 1u) << path;
        EXPECT_NE(platform().shown[0].message.find(std::filesystem::path(path).filename().wstring()),
                  std::wstring::npos);
    }
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
    EXPECT_FALSE(FindCommand("open_bsf_file")->IsRunning());
}

// Both opens end as every other open does: the file joins the recent files and
// the main window rebuilds its menus and view for the new document.
TEST_F(OpenModelsGui, StepAndBsfJoinTheRecentFilesAndRebuildTheWindow)
{
    struct RecordingWindow : ImportWindow {
        std::vector<std::wstring> recent;
        int rebuilds = 0;
        void AddRecentFile(const std::wstring& path) override { recent.push_back(path); }
        void AfterDocumentChange() override { ++rebuilds; }
        void ZoomAll() override {}
        void RefreshView() override {}
    } recorder;
    SetImportWindow(&recorder);
    const std::string step = dir / "box.step";
    ASSERT_TRUE(WriteStep(step, {MakeBox(0, 0, 0, 40, 30, 10)}));
    const std::string bsf = dir.Write("face.bsf", "v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n");
    const std::pair<const char*, std::string> opens[] = {{"open_step_file", step}, {"open_bsf_file", bsf}};
    for (const auto& [command, path] : opens) {
        recorder.recent.clear();
        recorder.rebuilds = 0;
        EXPECT_TRUE(RunCommandJson(command, R"({"filename": ")" + path + "\"}")) << command;
        std::wstring wide;
        Utf8ToWide(wide, path);
        EXPECT_EQ(recorder.recent, std::vector<std::wstring>{wide}) << command;
        EXPECT_EQ(recorder.rebuilds, 1) << command;
        CBrenvik::GetInstance().ClearQueue();
    }
    SetImportWindow(nullptr);
}

}  // namespace
