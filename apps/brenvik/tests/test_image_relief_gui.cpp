// Pictures as reliefs on the display: the settings dialog typed into, the open
// command run by name, and the relief saved as PNG and as a closed mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "ProgressWindow.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "MainMenus.h"
#include "MeshFixtures.h"
#include "brenvik/Job.h"
#include "bv/testing/PolledBarEndHook.h"
#include "bv/PolygonObject.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "commands/CMDOpenImage.h"
#include "commands/CMDSaveRelief3d.h"
#include "commands/JobTypeReset.h"
#include "dialog_driver.h"
#include "dlgImageSettings.h"
#include "dlgYesNoDontAsk.h"
#include "modal_hook.h"
#include "save_prompt_answers.h"
#include "progress_window_clicks.h"
#include "temp_dir.h"
#include "tolerance_script.h"
#include "ui_actions.h"
#include "watched_progress_window.h"

namespace {

wxTextCtrl* FieldOf(wxWindow* dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }

std::string Text(wxWindow* dialog, int id) { return FieldOf(dialog, id)->GetValue().utf8_string(); }

// Types into a field as the user does, replacing what it held.
void TypeInto(wxWindow* dialog, int id, const std::string& text)
{
    wxTextCtrl* field = FieldOf(dialog, id);
    ASSERT_TRUE(FocusWindow(field));
    field->SelectAll();
    TypeText(text);
    WaitFor([&] { return field->GetValue().utf8_string() == text; });
}

// The document's model before a test, put back afterwards.
class ImageReliefGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = CBrenvik::GetInstance().GetDoc();
        saved = doc->GetGeometry();
        prefs().Remove("dontask_DPITooHigh");
        prefs().SetBool("DisplayMM", true);
        // Each test opens its files into a document with nothing left to save.
        doc->MarkUnchanged();
    }
    void TearDown() override
    {
        SetProgressWindowFactory(nullptr);
        doc->SetGeometry(saved ? saved : std::make_shared<CPolygonModel2>());
        CBrenvik::GetInstance().ClearQueue();
        prefs().Remove("dontask_DPITooHigh");
    }
    static CPreferenceStore& prefs() { return CBrenvik::GetPrefs(); }

    std::shared_ptr<bvReliefModel> InstallRelief()
    {
        auto relief = std::make_shared<bvReliefModel>();
        ReliefImage image(6, 4);
        image.SetRGB(2, 1, 255, 255, 255);
        ImageReliefSettings settings;
        settings.xSize = 10;
        settings.zSize = 2;
        EXPECT_TRUE(ImageToRelief(image, settings, *relief, nullptr));
        doc->SetGeometry(relief);
        return relief;
    }

    void AnswerExportPrompts(const char* name, const char* kind, const std::string& path,
                             ToleranceScript& tolerance);

    CBrenvikDoc* doc = nullptr;
    std::shared_ptr<CGeometry> saved;
    TempDir dir;
};

using Vertex = std::array<float, 3>;

// The facets of a binary STL file; fails the test when its size disagrees.
std::vector<std::array<Vertex, 3>> ReadStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::array<Vertex, 3>> facets;
    if (bytes.size() < 84) {
        ADD_FAILURE() << "no STL header";
        return facets;
    }
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t(count));
    for (std::uint32_t k = 0; k < count && 84 + 50 * std::size_t(k + 1) <= bytes.size(); ++k) {
        std::array<Vertex, 3> f;
        for (int c = 0; c < 3; ++c)
            std::memcpy(f[c].data(), bytes.data() + 84 + 50 * k + 12 + 12 * c, 12);
        facets.push_back(f);
    }
    return facets;
}

// Closed: every directed edge once, and its reverse present.
bool IsClosed(const std::vector<std::array<Vertex, 3>>& facets)
{
    std::map<std::pair<Vertex, Vertex>, int> directed;
    for (const auto& f : facets)
        for (int c = 0; c < 3; ++c)
            ++directed[{f[c], f[(c + 1) % 3]}];
    for (const auto& [edge, n] : directed)
        if (n != 1 || !directed.count({edge.second, edge.first}))
            return false;
    return !facets.empty();
}

} // namespace

TEST_F(ImageReliefGui, TypedFieldsStayCoupledAndOKAsksAboveTwelvePerMM)
{
    CdlgImageSettings dialog(nullptr, CdlgImageSettings::kDialogId, "Image Settings", wxDefaultPosition,
                             wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetPixelWidth(1000);
    dialog.SetPixelHeight(500);
    dialog.SetXSize(100);
    dialog.SetYSize(50);
    dialog.SetZSize(10);
    dialog.SetMetric(true);
    dialog.SetAllowResize(false);
    dialog.SetPixelsPerMM(150 / 25.4);

    int questions = 0;
    std::map<std::string, std::string> seen;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        if (auto* question = dynamic_cast<CdlgYesNoDontAsk*>(shown)) {
            ++questions;
            EXPECT_EQ(question->GetTitle(), "Warning");
            ClickWindow(question->FindWindow(wxID_YES));
            return;
        }
        ASSERT_TRUE(WaitUntilShown(shown));
        seen["start y"] = Text(shown, CdlgImageSettings::kYSizeId);
        seen["start res"] = Text(shown, CdlgImageSettings::kDensityId);
        TypeInto(shown, CdlgImageSettings::kXSizeId, "200");
        seen["typed x: y"] = Text(shown, CdlgImageSettings::kYSizeId);
        seen["typed x: res"] = Text(shown, CdlgImageSettings::kDensityId);
        TypeInto(shown, CdlgImageSettings::kDensityId, "13");
        seen["typed res: x"] = Text(shown, CdlgImageSettings::kXSizeId);
        seen["typed res: y"] = Text(shown, CdlgImageSettings::kYSizeId);
        ClickWindow(shown->FindWindow(wxID_OK));
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(seen["start y"], "50.00");
    EXPECT_EQ(seen["start res"], "10.0");
    EXPECT_EQ(seen["typed x: y"], "100.00");
    EXPECT_EQ(seen["typed x: res"], "5.0");
    EXPECT_EQ(seen["typed res: x"], "76.923");
    EXPECT_EQ(seen["typed res: y"], "38.462");
    EXPECT_EQ(questions, 1);
    EXPECT_NEAR(dialog.GetPixelsPerMM(), 13, 1e-9);
    EXPECT_NEAR(dialog.GetXSize(), 76.923, 1e-9);
    EXPECT_FALSE(dialog.GetAllowResize());
    EXPECT_TRUE(dialog.GetBlackIsLow());
}

TEST_F(ImageReliefGui, CancelLeavesTheSettingsAsTheyWere)
{
    ImageReliefSettings settings;
    settings.pixelsPerMM = 150 / 25.4;
    ModalRecorder::Get().drive = [](wxDialog* shown) {
        EXPECT_EQ(shown->GetId(), CdlgImageSettings::kDialogId);
        EXPECT_EQ(shown->GetTitle(), "Image Settings");
        ASSERT_TRUE(WaitUntilShown(shown));
        TypeInto(shown, CdlgImageSettings::kXSizeId, "50");
        ClickWindow(shown->FindWindow(wxID_CANCEL));
    };
    EXPECT_FALSE(AskImageSettings(&CBrenvik::GetInstance(), settings, 400, 300));
    EXPECT_DOUBLE_EQ(settings.xSize, 200);
}

// A size below its least is refused when OK is pressed, naming the field, and
// the dialog stays: the relief is never made at a size nobody typed.
TEST_F(ImageReliefGui, SizesBelowTheirLeastAreRefusedNamingTheField)
{
    ImageReliefSettings settings;
    settings.pixelsPerMM = 150 / 25.4;
    std::vector<bool> stayed;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        ASSERT_TRUE(WaitUntilShown(shown));
        for (const auto& [field, text] : {std::pair{CdlgImageSettings::kXSizeId, "1"},
                                          std::pair{CdlgImageSettings::kXSizeId, "-0"},
                                          std::pair{CdlgImageSettings::kZSizeId, "0.1"}}) {
            TypeInto(shown, CdlgImageSettings::kXSizeId, "50");
            TypeInto(shown, CdlgImageSettings::kZSizeId, "5");
            TypeInto(shown, field, text);
            ClickWindow(shown->FindWindow(wxID_OK));
            stayed.push_back(shown->IsModal());
        }
        ClickWindow(shown->FindWindow(wxID_CANCEL));
    };
    EXPECT_FALSE(AskImageSettings(&CBrenvik::GetInstance(), settings, 400, 300));
    EXPECT_EQ(stayed, std::vector<bool>(3, true));
    const auto& shown = ModalRecorder::Get().shown;
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].message.rfind(i < 2 ? L"X must be between" : L"Z must be between", 0), 0u)
            << shown[i].message;
    EXPECT_DOUBLE_EQ(settings.xSize, 200);
}

TEST_F(ImageReliefGui, OpenImageByNameBuildsTheRelief)
{
    // 40 x 20 pixels, left half black, right half white.
    wxImage picture(40, 20);
    picture.SetRGB(wxRect(20, 0, 20, 20), 255, 255, 255);
    const std::string path = dir / "picture.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));

    ModalRecorder::Get().drive = [](wxDialog* shown) {
        ASSERT_TRUE(WaitUntilShown(shown));
        EXPECT_EQ(Text(shown, CdlgImageSettings::kXSizeId), "200.00");
        EXPECT_EQ(Text(shown, CdlgImageSettings::kYSizeId), "100.00");
        TypeInto(shown, CdlgImageSettings::kZSizeId, "5");
        ClickWindow(shown->FindWindow(CdlgImageSettings::kBlackHighId));
        ClickWindow(shown->FindWindow(wxID_OK));
    };
    CBrenvik::GetInstance().ClearQueue();
    ASSERT_TRUE(RunCommandJson("open_image_file", "{\"filename\": \"" + path + "\"}"));
    auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry());
    ASSERT_NE(relief, nullptr);
    EXPECT_EQ(relief->GetWidth(), 40);
    EXPECT_EQ(relief->GetHeight(), 20);
    EXPECT_DOUBLE_EQ(relief->GetDx(), 200.0 / 39);
    // "Black is Z+": the black half is high.
    EXPECT_NEAR(relief->HeightAt(0, 10) - relief->HeightAt(39, 10), 5, 1e-4);
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    EXPECT_GE(CBrenvik::GetInstance().GetQueueLength(), 1u);
    EXPECT_FALSE(CBrenvik::GetInstance().FindCommand("open_image_file")->IsRunning());
}

TEST_F(ImageReliefGui, AReliefOpenedAfterAFlipJobIsAThreeAxisJob)
{
    // A two-sided job of the model before, with an operation on each side.
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
    doc->SetGeometry(model);
    ASSERT_TRUE(ResetToFlipJob(doc));
    doc->GetJob()->AddMachineOp(std::make_shared<bvOpFace>());
    ASSERT_TRUE(doc->GetJob()->IsFlipJob());
    ASSERT_EQ(doc->GetJob()->GetSetupCount(), 2);
    doc->MarkUnchanged();

    wxImage picture(40, 20);
    const std::string path = dir / "after_flip.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_OK); };
    ASSERT_TRUE(RunCommandJson("open_image_file", "{\"filename\": \"" + path + "\"}"));
    ASSERT_NE(std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry()), nullptr);
    const std::shared_ptr<CJob> job = doc->GetJob();
    EXPECT_EQ(job->GetKind(), 0);
    ASSERT_EQ(job->GetSetupCount(), 1);
    EXPECT_EQ(job->GetSetupName(0), L"Top Setup");
    EXPECT_TRUE(job->GetSetup(0)->GetOperations().empty());
    // Program zero on the relief's top face, at its minimum-X, minimum-Y corner.
    const BoundingBox stock = job->GetStock()->GetBoundingBox();
    const Point zero = job->GetSetup(0)->GetProgramZero().GetOrigin();
    EXPECT_NEAR(zero.x, stock.min.x, 1e-9);
    EXPECT_NEAR(zero.y, stock.min.y, 1e-9);
    EXPECT_NEAR(zero.z, stock.max.z, 1e-9);
    // The menus offer the program zero of a three-axis job.
    const MenuDocumentKind kind = DocumentKindOf(doc);
    EXPECT_TRUE(MenuItemEnabled(*CBrenvik::GetInstance().FindCommand("SetProgramZero3a"), kind));
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

TEST_F(ImageReliefGui, UnreadableOrCancelledImageChangesNothing)
{
    const std::shared_ptr<CGeometry> before = doc->GetGeometry();
    const std::string garbage = dir / "broken.png";
    std::ofstream(garbage) << "not a picture";
    EXPECT_FALSE(RunCommandJson("open_image_file", "{\"filename\": \"" + garbage + "\"}"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"File could not be opened"), std::wstring::npos);
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"broken.png"), std::wstring::npos);
    EXPECT_EQ(doc->GetGeometry(), before);

    // The build is cancelled from its progress display.
    wxImage picture(30, 30);
    const std::string path = dir / "square.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    struct Cancelling : ProgressWindow {
        bool Update(int, const std::wstring&) override { return false; }
        bool IsShown() const override { return true; }
        void Repaint() override {}
    };
    std::wstring title;
    SetProgressWindowFactory([&](const std::wstring& t, const std::wstring&, int, ProgressWindowStyle) {
        if (title.empty())
            title = t;
        return std::make_unique<Cancelling>();
    });
    ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_OK); };
    EXPECT_FALSE(RunCommandJson("open_image_file", "{\"filename\": \"" + path + "\"}"));
    EXPECT_EQ(title, L"Load Image");
    EXPECT_EQ(doc->GetGeometry(), before);
    EXPECT_EQ(CountRunningCommands(false), 0);
}

TEST_F(ImageReliefGui, SaveReliefAsPngAndAsClosedMesh)
{
    const auto relief = InstallRelief();
    InFolder here(dir.path());

    std::wstring wildcard;
    const std::string png = dir / "relief.png";
    AnswerSavePrompt("relief.png", &wildcard);
    ASSERT_TRUE(RunCommandJson("SaveReliefAsBitmap"));
    EXPECT_EQ(wildcard, L"PNG Image (*.png)|*.png");
    wxImage written;
    ASSERT_TRUE(written.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(written.GetWidth(), relief->GetWidth());
    EXPECT_EQ(written.GetHeight(), relief->GetHeight());

    const std::string stl = dir / "relief.stl";
    AnswerSavePrompt("relief.stl", &wildcard);
    ASSERT_TRUE(RunCommandJson("SaveSTL"));
    EXPECT_EQ(wildcard, L"Stereo Lithography (*.stl)|*.stl|DXF File (*.dxf)|*.dxf");
    const auto facets = ReadStl(stl);
    EXPECT_GE(facets.size(), 2u * (relief->GetWidth() - 1) * (relief->GetHeight() - 1) / 4);
    EXPECT_TRUE(IsClosed(facets));

    // The extension decides, not the filter entry.
    const std::string dxf = dir / "relief.dxf";
    AnswerSavePrompt("relief.dxf");
    ASSERT_TRUE(RunCommandJson("SaveSTL"));
    std::ifstream dxfIn(dxf);
    const std::string text((std::istreambuf_iterator<char>(dxfIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SECTION"), std::string::npos);
    EXPECT_NE(text.find("3DFACE"), std::string::npos);
}

// The toolkit's progress windows of a relief's export, watched: how many
// opened and the positions of their bars, what the target file held when a
// window said it was finishing and when the last one went (its bar at its
// end, where it hides, or closed), and whether its Cancel was live then.
struct ExportWindowSeen {
    std::string path;
    int windows = 0;
    std::vector<int> positions;
    int finishing = 0;
    bool cancelLive = true;
    std::wstring message;
    std::string atFinishing;
    std::string atTheEnd;
    bool ended = false;
};

std::string ExportedBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WatchedProgressWindow::Watch WatchExport(ExportWindowSeen& seen, int maximum)
{
    ++seen.windows;
    // The file as the last window went, whether at the end of its bar or closed.
    auto ended = std::make_shared<bool>(false);
    const auto end = [&seen, ended] {
        if (*ended)
            return;
        *ended = seen.ended = true;
        seen.atTheEnd = ExportedBytes(seen.path);
    };
    WatchedProgressWindow::Watch watch;
    watch.updated = [&seen, maximum, end](int position, const std::wstring&) {
        seen.positions.push_back(position);
        if (position >= maximum)
            end();
    };
    watch.closed = end;
    watch.finishing = [&seen] {
        ++seen.finishing;
        seen.atFinishing = ExportedBytes(seen.path);
        if (wxGenericProgressDialog* dialog = LastShownProgressDialog()) {
            seen.message = dialog->GetMessage().ToStdWstring();
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                seen.cancelLive = cancel->IsEnabled();
        }
    };
    return watch;
}

// Every export of a relief goes to the disk under its window: the picture,
// the closed mesh, the grid of "Save as 3D" (faster) and its triangulation
// (smaller). The old file stays until the window's last answer, then the
// window takes its Cancel away and says it is finishing while the new file
// goes in, before the window goes; a Cancel clicked at that last answer keeps
// the old file. No temporary file is left.
TEST_F(ImageReliefGui, AnExportGoesInUnderItsProgressWindow)
{
    const auto relief = InstallRelief();
    InFolder here(dir.path());
    const std::size_t cells = std::size_t(relief->GetWidth() - 1) * std::size_t(relief->GetHeight() - 1);
    const struct {
        const char* command;
        const char* name;
        const char* kind;  // the "Save as 3D" question's answer, if it asks
        std::function<void(const std::string&)> check;
    } cases[] = {
        {"SaveReliefAsBitmap", "relief.png", nullptr,
         [](const std::string& path) {
             wxImage picture;
             EXPECT_TRUE(picture.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
         }},
        {"SaveSTL", "relief.stl", nullptr, [](const std::string& path) { EXPECT_TRUE(IsClosed(ReadStl(path))); }},
        {"SaveRelief3d", "grid.stl", "Faster but Larger",
         [&](const std::string& path) { EXPECT_EQ(ReadStl(path).size(), 2 * cells); }},
        {"SaveRelief3d", "mesh.stl", "Slower but Smaller",
         [](const std::string& path) { EXPECT_FALSE(ReadStl(path).empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportWindowSeen seen;
        seen.path = dir / c.name;
        std::ofstream(seen.path) << "old";
        SetProgressWindowFactory(
            WatchedProgressWindows([&](const std::wstring&, int maximum) { return WatchExport(seen, maximum); }));
        ToleranceScript tolerance;
        AnswerExportPrompts(c.name, c.kind, seen.path, tolerance);
        ASSERT_TRUE(RunCommandJson(c.command));
        tolerance.Stop();
        ModalRecorder::Get().drive = nullptr;
        SetMeshPathPrompt(nullptr);
        SetProgressWindowFactory(nullptr);
        EXPECT_EQ(seen.windows, 1) << "one window for the whole export";
        EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end())) << "the bar moved back";
        EXPECT_EQ(seen.finishing, 1);
        EXPECT_EQ(seen.atFinishing, "old") << "the old file stays until the window's last answer";
        EXPECT_FALSE(seen.cancelLive) << "a Cancel offered that nothing would hear";
        EXPECT_EQ(seen.message, L"Finishing\u2026");
        EXPECT_TRUE(seen.ended);
        EXPECT_NE(seen.atTheEnd, "old") << "the window had gone before the file went in";
        EXPECT_EQ(seen.atTheEnd, ExportedBytes(seen.path));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename(), c.name) << "left behind";
        c.check(seen.path);

        std::ofstream(seen.path) << "old";
        int clicks = 0;
        bool taken = false;
        // The window of this run: one an earlier window left may wait to be deleted.
        bv::BeforeTheLastAnswer() = [&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown() &&
                    !dialog->IsBeingDeleted() && !wxPendingDelete.Member(dialog) && clicks++ == 0)
                    taken = ClickCancel(dialog);
        };
        ToleranceScript again;
        AnswerExportPrompts(c.name, c.kind, seen.path, again);
        RunCommandJson(c.command);
        again.Stop();
        bv::BeforeTheLastAnswer() = nullptr;
        ModalRecorder::Get().drive = nullptr;
        SetMeshPathPrompt(nullptr);
        EXPECT_EQ(clicks, 1) << "no window at the last answer";
        EXPECT_TRUE(taken) << "its Cancel took the click";
        EXPECT_EQ(ExportedBytes(seen.path), "old") << "a Cancel at the last answer";
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename(), c.name) << "left behind after a Cancel";
        std::filesystem::remove(seen.path);
    }
}

// A Cancel clicked on an export's one window as each of its steps begins
// (at its first update for work that names no steps) ends the export there:
// the old file stays byte for byte and nothing else is left in the folder.
// Save as 3D's write is cancelled after a preview, so that it writes the
// previewed mesh without triangulating again.
TEST_F(ImageReliefGui, ACancelAsEachStepBeginsKeepsTheOldFile)
{
    InstallRelief();
    InFolder here(dir.path());
    const struct {
        const char* command;
        const char* name;
        const char* kind;       // the "Save as 3D" question's answer, if it asks
        const wchar_t* step;    // the message that begins the step; null: the first update
        int occurrence;         // which time that message begins a step
    } cases[] = {
        {"SaveReliefAsBitmap", "relief.png", nullptr, nullptr, 0},
        {"SaveSTL", "relief.stl", nullptr, L"Analyzing Relief", 0},
        {"SaveSTL", "relief.stl", nullptr, L"Triangulating Front", 0},
        {"SaveSTL", "relief.stl", nullptr, L"Triangulating Back", 0},
        {"SaveSTL", "relief.stl", nullptr, L"Writing Front", 0},
        {"SaveSTL", "relief.stl", nullptr, L"Writing back", 0},
        {"SaveSTL", "relief.stl", nullptr, L"Writing back", 1},
        {"SaveRelief3d", "grid.stl", "Faster but Larger", L"Writing Facets", 0},
        {"SaveRelief3d", "mesh.stl", "Slower but Smaller", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.step ? wxString(c.step).utf8_string() : "first update") + " " +
                     std::to_string(c.occurrence));
        const std::string path = dir / c.name;
        std::ofstream(path) << "old";
        int windows = 0, seenSteps = 0;
        bool clicked = false, taken = false;
        SetProgressWindowFactory(WatchedProgressWindows([&](const std::wstring&, int) {
            ++windows;
            WatchedProgressWindow::Watch watch;
            watch.updated = [&](int, const std::wstring& message) {
                const bool begins = c.step ? message == c.step && seenSteps++ == c.occurrence : true;
                if (!begins || clicked)
                    return;
                clicked = true;
                if (wxGenericProgressDialog* dialog = LastShownProgressDialog())
                    taken = ClickCancel(dialog);
            };
            return watch;
        }));
        ToleranceScript tolerance;
        AnswerExportPrompts(c.name, c.kind, path, tolerance);
        if (c.kind && std::string(c.kind) == "Slower but Smaller") {
            // The preview's window is left alone.
            tolerance.steps = {[&](dlgTriangulate* d) {
                                   clicked = true;
                                   PressButton(d, dlgTriangulate::kPreviewId);
                               },
                               [&](dlgTriangulate* d) {
                                   clicked = false;
                                   windows = 0;
                                   PressButton(d, wxID_OK);
                               }};
        }
        RunCommandJson(c.command);
        tolerance.Stop();
        ModalRecorder::Get().drive = nullptr;
        SetMeshPathPrompt(nullptr);
        SetProgressWindowFactory(nullptr);
        EXPECT_EQ(windows, 1);
        EXPECT_TRUE(clicked) << "the step never began";
        EXPECT_TRUE(taken) << "the window's Cancel took the click";
        EXPECT_EQ(ExportedBytes(path), "old");
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename(), c.name) << "left behind";
        std::filesystem::remove(path);
    }
}

// Answers an export's prompts: the picture's or closed mesh's save prompt
// with `name`, or the "Save as 3D" question with `kind`, its path prompt with
// `path` and its tolerance dialog with OK as offered.
void ImageReliefGui::AnswerExportPrompts(const char* name, const char* kind, const std::string& path,
                                         ToleranceScript& tolerance)
{
    if (kind) {
        SetMeshPathPrompt([path](const std::wstring&, const std::wstring&) {
            return wxString::FromUTF8(path).ToStdWstring();
        });
        ModalRecorder::Get().drive = [kind](wxDialog* shown) {
            if (!ClickButtonLabelled(shown, kind))
                ADD_FAILURE() << "no button " << kind;
        };
        tolerance.steps = {[](dlgTriangulate* d) { PressButton(d, wxID_OK); }};
        tolerance.Start(20);
    } else {
        AnswerSavePrompt(name);
    }
}

// The toolkit's prompt leaves a typed name as it is; the file gets the
// extension of the type chosen in the prompt, so it can be opened again.
TEST_F(ImageReliefGui, ANameTypedWithoutExtensionGetsTheChosenTypes)
{
    InstallRelief();
    InFolder here(dir.path());
    const struct {
        const char* command;
        int filter;
        const char* written;
    } cases[] = {{"SaveReliefAsBitmap", 0, "relief.png"}, {"SaveSTL", 0, "relief.stl"}, {"SaveSTL", 1, "relief.dxf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        AnswerSavePrompt("relief", nullptr, c.filter);
        ASSERT_TRUE(RunCommandJson(c.command));
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / c.written));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "relief"));
    }
    wxImage written;
    EXPECT_TRUE(written.LoadFile(wxString::FromUTF8(dir / "relief.png"), wxBITMAP_TYPE_PNG));
}

TEST_F(ImageReliefGui, SaveCancelFailureAndPolygonModel)
{
    InstallRelief();
    InFolder here(dir.path());
    const struct {
        const char* command;
        const char* name;
    } cases[] = {{"SaveReliefAsBitmap", "relief.png"}, {"SaveSTL", "relief.stl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        AnswerSavePrompt("");
        EXPECT_TRUE(RunCommandJson(c.command));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

        // The name is taken by a folder: the write fails, says so, and the
        // folder keeps what it held.
        std::filesystem::create_directory(dir.path() / c.name);
        std::ofstream(dir.path() / c.name / "keep") << "kept";
        ModalRecorder::Get().shown.clear();
        AnswerSavePrompt(c.name);
        EXPECT_FALSE(RunCommandJson(c.command));
        EXPECT_EQ(ModalRecorder::Get().shown.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / c.name / "keep"));
        EXPECT_FALSE(CBrenvik::GetInstance().FindCommand(c.command)->IsRunning());
        std::filesystem::remove_all(dir.path() / c.name);
    }

    doc->SetGeometry(std::make_shared<CPolygonModel2>());
    int prompts = 0;
    ModalRecorder::Get().shown.clear();
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        ++prompts;
        if (shown->IsModal())
            shown->EndModal(wxID_CANCEL);
    };
    for (const char* command : {"SaveReliefAsBitmap", "SaveSTL"})
        EXPECT_FALSE(RunCommandJson(command)) << command;
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}
