// The tolerance dialog and "SaveRelief3d" with real windows: the dialogs are
// shown, typed into and pressed, and the mesh files read back.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "last_frame_press.h"
#include "press_sweep.h"
#include "Brenvik.h"
#include "Command.h"
#include "MainFrame.h"
#include "MainFrameWindow.h"
#include "app_test_support.h"
#include "commands/CMDSaveRelief3d.h"
#include "commands/ReliefMeshWork.h"
#include "commands/TriangulationNotice.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "dialog_driver.h"
#include "dlgButtonDialog.h"
#include "dlgTriangulate.h"
#include "modal_hook.h"
#include "temp_dir.h"
#include "tolerance_script.h"
#include "ui_actions.h"
#include "view/Scene2.h"

namespace {

// Types the text into the field as a user would.
void TypeInto(wxTextCtrl* field, const std::string& text)
{
    // Simulated keys go to whichever window has the focus, so typing without it would miss the
    // field.
    ASSERT_TRUE(FocusWindow(field));
    // With the old value selected, the typed text replaces it instead of being added to it.
    field->SelectAll();
    TypeText(text);
}

// Builds one parentless tolerance dialog for each test and finds its field and Preview button by
// id. A test can show and hide the same dialog several times, so what one showing leaves behind is
// still there at the next.
class TriangulateDialogGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        dialog = new dlgTriangulate(nullptr, dlgTriangulate::kDialogId, "Save As 3D");
        field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(dlgTriangulate::kToleranceId));
        preview = dialog->FindWindow(dlgTriangulate::kPreviewId);
    }
    void TearDown() override
    {
        // wxWidgets deletes a destroyed top-level window later, from idle processing, so events
        // are pumped before the next test.
        dialog->Destroy();
        PumpUntilIdle();
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }
    void ShowDefault()
    {
        // Smallest and largest tolerance, then the one offered. The call does not wait for an
        // answer, so the test goes on to type and click.
        dialog->ShowWithLimits(Dimension::FromMM(0.01), Dimension::FromMM(10), Dimension::FromMM(0.2));
        ASSERT_TRUE(WaitUntilShown(dialog));
    }

    dlgTriangulate* dialog = nullptr;
    wxTextCtrl* field = nullptr;
    wxWindow* preview = nullptr;
};

TEST_F(TriangulateDialogGui, LimitsRefuseWithTheirMessagesAndAcceptTheirOwnValues)
{
    EXPECT_FALSE(preview->IsEnabled()) << "disabled as built";
    struct Case {
        const char* typed;
        int button;
        std::wstring message;  // empty: accepted, hidden with the button's code
    };
    // The limits themselves are allowed: 10 mm and 0.01 mm pass. 1 in is 25.4 mm, so it meets the
    // upper limit, and the message gives that limit in millimetres. Preview and OK each appear
    // with a refused and an accepted value, since both have to check.
    const Case cases[] = {
        {"20 mm", dlgTriangulate::kPreviewId, L"Tolerance must be less than 10.0000 mm"},
        {"0.005 mm", wxID_OK, L"Tolerance must be greater than 0.0100 mm"},
        {"1 in", wxID_OK, L"Tolerance must be less than 10.0000 mm"},
        {"10 mm", wxID_OK, L""},
        {"0.01 mm", dlgTriangulate::kPreviewId, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalRecorder::Get().shown.clear();
        ShowDefault();
        EXPECT_TRUE(preview->IsEnabled()) << "enabled whenever shown";
        TypeInto(field, c.typed);
        ClickWindow(dialog->FindWindow(c.button));
        PumpUntilIdle();
        if (c.message.empty()) {
            EXPECT_TRUE(ModalRecorder::Get().shown.empty());
            EXPECT_FALSE(dialog->IsShown());
            EXPECT_EQ(dialog->GetReturnCode(), c.button);
            continue;
        }
        ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
        EXPECT_EQ(ModalRecorder::Get().shown[0].message, c.message);
        EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
        EXPECT_TRUE(dialog->IsShown());
        // The focus goes back to the field, so the user can correct the value at once.
        EXPECT_EQ(wxWindow::FindFocus(), field);
        // A refusal leaves the dialog open, so it is hidden here for the next case to show it
        // afresh.
        dialog->Hide();
    }
    // The last case typed 0.01 mm, and the dialog must still report it after closing.
    EXPECT_NEAR(dialog->GetTolerance().GetMM(), 0.01, 1e-12);

    // Zero is the validator's business: its message alone, no limit message.
    ModalRecorder::Get().shown.clear();
    ShowDefault();
    TypeInto(field, "0");
    ClickWindow(dialog->FindWindow(wxID_OK));
    PumpUntilIdle();
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message.find(L"Tolerance must"), std::wstring::npos);
    EXPECT_TRUE(dialog->IsShown());
}

TEST_F(TriangulateDialogGui, CancelCloseAndEscapeAllCancel)
{
    const std::function<void()> ways[] = {
        [&] { ClickWindow(dialog->FindWindow(wxID_CANCEL)); },
        [&] { dialog->Close(); },
        [&] {
            FocusWindow(field);
            PressKey(WXK_ESCAPE);
        },
    };
    for (const auto& way : ways) {
        ShowDefault();
        // The code is cleared first, so the wxID_CANCEL found below cannot be left over from the
        // previous way of closing.
        dialog->SetReturnCode(0);
        way();
        ASSERT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }));
        EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    }
}

// ---- the command ----

struct StlFacet {
    // Twelve packed floats, 48 bytes, laid out as in a binary STL record: the normal, then three
    // corners. ReadStl copies straight into them, so the order and size of these fields must stay
    // as they are.
    float normal[3];
    float v[3][3];
};

// Reads a binary STL: an 80-byte header, a 4-byte count and 50 bytes per facet. A file too short
// for header and count, or one that does not open, gives an empty list, which the callers' counts
// then report.
std::vector<StlFacet> ReadStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<StlFacet> facets;
    if (bytes.size() < 84)
        return facets;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // The length has to agree with the count exactly: 1334 facets make 84 + 50 * 1334 = 66784
    // bytes.
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    // The second condition stops at the last whole record, so a cut-off file fails the check above
    // without being read past its end.
    for (std::uint32_t k = 0; k < count && 84 + 50 * (k + 1) <= bytes.size(); ++k) {
        StlFacet f;
        // Only 48 of the 50 bytes are taken; the other two are the record's attribute field.
        std::memcpy(&f, bytes.data() + 84 + 50 * k, 48);
        facets.push_back(f);
    }
    return facets;
}

// A relief from a picture: a smooth bump, 30 x 24 points, pitch 0.5 mm, 3 mm deep.
std::shared_ptr<bvReliefModel> BumpRelief()
{
    const int w = 30, h = 24;
    ReliefImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bump peaks at point (12, 10) with grey 255. Nine points to the side r2 is 1, and
            // the grey has fallen to 255 / e, cut to 93.
            const double r2 = std::pow((x - 12.0) / 9.0, 2) + std::pow((y - 10.0) / 8.0, 2);
            const auto grey = static_cast<unsigned char>(255.0 * std::exp(-r2));
            image.SetRGB(x, y, grey, grey, grey);
        }
    auto relief = std::make_shared<bvReliefModel>();
    // 30 x 24 points span 29 x 23 cells. At two triangles a cell the whole grid has 1334, the
    // count the tests below use.
    relief->SetImage(image, 0.5, 3.0, false, nullptr);
    return relief;
}

// The id the next display object will get; ids only ever count on.
std::uint32_t NextObjectId()
{
    scene2::object_table& table = scene2::object_table::Get();
    // An empty polyline is added only to learn its id and is removed again. The probe uses up an
    // id itself, so the next object gets the one after it.
    std::uint32_t probe = table.AddPolyline(CPolylinef(), GLColor::Black);
    const std::uint32_t next = probe + 1;
    table.Remove(probe);
    return next;
}

// The white polylines objects made from `firstId` on: the command's previews.
std::vector<std::uint32_t> PreviewObjectsSince(std::uint32_t firstId)
{
    // The range takes in the id the probe has just used, but that object is already removed and
    // was black besides.
    const std::uint32_t end = NextObjectId();
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = firstId; id < end; ++id) {
        scene2::object_info info;
        // Previews are told apart by look alone: not a mesh, and pure white. Another white
        // polyline made during the run would be counted too.
        if (scene2::object_table::Get().GetInfo(id, info) && !info.mesh && info.color.r == 1 &&
            info.color.g == 1 && info.color.b == 1)
            ids.push_back(id);
    }
    return ids;
}

// Sets up what the command needs: a shown window registered as the main one, and a document
// holding the bump relief. AnswerModals scripts the questions it asks, and each save prompt
// records which previews stood in the scene. Derived fixtures change the window or the relief.
class SaveRelief3dGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        window = MakeMainWindow();
        window->Show();
        ASSERT_TRUE(WaitUntilShown(window));
        wxTheApp->SetTopWindow(window);
        // The command's notice is expected to have this window as its parent.
        SetMainFrameWindow(window);
        relief = BumpRelief();
        CBrenvik::GetInstance().GetDoc()->SetGeometry(relief);
        CBrenvik::GetInstance().ClearQueue();
        // Taken last, so that objects made while the window and the relief were set up do not
        // count as previews.
        firstObjectId = NextObjectId();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        // The prompt holds `this` and writes into the fixture's members, so it must not outlive
        // the test.
        SetMeshPathPrompt(nullptr);
        // Both pointers to the window are dropped before it is destroyed, so that nothing reaches
        // it while its deletion is pending.
        SetMainFrameWindow(nullptr);
        wxTheApp->SetTopWindow(nullptr);
        CBrenvik::GetInstance().GetDoc()->SetGeometry(nullptr);
        window->Destroy();
        PumpUntilIdle();
        CBrenvik::GetInstance().ClearQueue();
        AppTest::TearDown();
    }

    // SetUp calls this, so a derived fixture can put another frame in its place and keep the rest
    // of the set-up.
    virtual wxFrame* MakeMainWindow()
    {
        return new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(800, 600));
    }

    // Answers the kind question with `kind` and the save prompt with `path`.
    void AnswerModals(const std::string& kind, const std::string& path)
    {
        // `path` is captured by value because the prompt runs long after this call has returned.
        // The scene is looked at before the answer is given, while the command still waits.
        SetMeshPathPrompt([path, this](const std::wstring&, const std::wstring& filter) {
            wildcard = filter;
            prompts.push_back({PreviewObjectsSince(firstObjectId), FindCommand("SaveRelief3d")->HasExclusiveView()});
            return wxString::FromUTF8(path).ToStdWstring();
        });
        // A missing button is reported as a failure, so a changed label shows up by name.
        ModalRecorder::Get().drive = [kind](wxDialog* shown) {
            if (!ClickButtonLabelled(shown, kind))
                ADD_FAILURE() << "no button " << kind;
        };
    }

    wxFrame* window = nullptr;
    std::shared_ptr<bvReliefModel> relief;
    TempDir dir;
    wxString wildcard;
    // What the scene held at each save prompt: the previews made since the
    // fixture began, and whether the command had the view to itself.
    struct AtPrompt {
        std::vector<std::uint32_t> previews;
        bool exclusive = false;
    };
    std::vector<AtPrompt> prompts;
    std::uint32_t firstObjectId = 0;
};

TEST_F(SaveRelief3dGui, SlowPathPreviewsThenSavesAMeshWithinTheTolerance)
{
    const std::string path = dir / "relief.stl";
    AnswerModals("Slower but Smaller", path);
    const std::uint32_t objectsBefore = scene2::object_table::Get().Count();
    std::vector<std::uint32_t> previewed;
    ToleranceScript script;
    // The first step previews at 0.1 mm, which brings the dialog back; the second saves without
    // touching the value. The command must then reuse the mesh it has.
    script.steps = {
        [](dlgTriangulate* d) {
            dynamic_cast<wxTextCtrl*>(d->FindWindow(dlgTriangulate::kToleranceId))->SetValue("0.1 mm");
            PressButton(d, dlgTriangulate::kPreviewId);
        },
        [&](dlgTriangulate* d) {
            // Noted while the dialog stands open for the second time. Ids are not used twice, so
            // finding the same one at the save prompt means that no new preview was made.
            previewed = PreviewObjectsSince(firstObjectId);
            PressButton(d, wxID_OK);
        },
    };
    script.Start(20);
    EXPECT_TRUE(RunCommandJson("SaveRelief3d"));
    script.Stop();
    ASSERT_EQ(script.next, 2u);
    EXPECT_EQ(script.shownValues[1], L"0.100 mm") << "the previewed tolerance is offered again";
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_EQ(prompts[0].previews, previewed) << "the Save at the previewed tolerance triangulated again";
    // The preview has to be gone once the command ends, leaving as many objects as before.
    EXPECT_EQ(scene2::object_table::Get().Count(), objectsBefore);
    EXPECT_FALSE(FindCommand("SaveRelief3d")->HasExclusiveView());
    EXPECT_NE(wildcard.find("Stereo Lithography File (*.stl)|*.stl|DXF File (*.dxf)|*.dxf"), wxString::npos);

    const auto facets = ReadStl(path);
    ASSERT_GT(facets.size(), 2u);
    // The whole grid would be 2 * 29 * 23 = 1334 triangles.
    EXPECT_LT(facets.size(), std::size_t(2 * 29 * 23)) << "smaller than the grid";
    Point low, high;
    relief->GetExtents(low, high);
    for (const StlFacet& f : facets)
        for (const auto& v : f.v) {
            // STL keeps single-precision numbers, so corners on the border may lie a little
            // outside the extents.
            EXPECT_GE(v[0], low.x - 1e-4);
            EXPECT_LE(v[0], high.x + 1e-4);
            EXPECT_GE(v[1], low.y - 1e-4);
            EXPECT_LE(v[1], high.y + 1e-4);
        }
    // Every grid point, the border included, within the tolerance of the mesh.
    for (int j = 0; j < relief->GetHeight(); ++j)
        for (int i = 0; i < relief->GetWidth(); ++i) {
            const Point g = relief->GetPoint(i, j);
            bool found = false;
            for (const StlFacet& f : facets) {
                const double ax = f.v[0][0], ay = f.v[0][1], bx = f.v[1][0], by = f.v[1][1], cx = f.v[2][0],
                             cy = f.v[2][1];
                // Twice the signed area of the facet seen from above. It is 0 for an upright
                // facet, which covers no grid point and would lead to a division by zero below.
                const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
                if (area == 0)
                    continue;
                // The weights of the point within the facet. For corners (0,0), (1,0), (0,1) and
                // the point (0.25, 0.25) the area term is 1 and the weights come out as 0.5, 0.25
                // and 0.25. Dividing by the signed area makes them right for either winding.
                const double w0 = ((bx - g.x) * (cy - g.y) - (cx - g.x) * (by - g.y)) / area;
                const double w1 = ((cx - g.x) * (ay - g.y) - (ax - g.x) * (cy - g.y)) / area;
                const double w2 = 1 - w0 - w1;
                const double slack = 1e-5;
                // A negative weight means the point lies outside. The slack keeps points on a
                // shared edge from being missed by both neighbours through rounding.
                if (w0 < -slack || w1 < -slack || w2 < -slack)
                    continue;
                // The same weights applied to the corner heights give the mesh's height at the
                // point, to be compared with the relief's own.
                const double z = w0 * f.v[0][2] + w1 * f.v[1][2] + w2 * f.v[2][2];
                EXPECT_LE(std::fabs(z - g.z), 0.1 + 1e-3) << i << "," << j;
                found = true;
                break;
            }
            // A grid point under no facet would mean a hole, or a border that was cut short.
            EXPECT_TRUE(found) << i << "," << j;
        }
}

TEST_F(SaveRelief3dGui, WrongExtensionReturnsToTheDialogAndCancelWritesNothing)
{
    const std::string path = dir / "relief.txt";
    AnswerModals("Slower but Smaller", path);
    std::size_t messagesBeforeReopening = 0;
    bool exclusiveWhenReopened = false;
    ToleranceScript script;
    script.steps = {
        [](dlgTriangulate* d) { PressButton(d, wxID_OK); },
        [&](dlgTriangulate* d) {
            // Counted inside the step, while the dialog is open again. A count taken after the run
            // could not tell which came first.
            messagesBeforeReopening = ModalRecorder::Get().shown.size();
            exclusiveWhenReopened = FindCommand("SaveRelief3d")->HasExclusiveView();
            PressButton(d, wxID_CANCEL);
        },
    };
    script.Start(20);
    // The run ends in a Cancel and still reports true; what shows that nothing was saved is the
    // empty folder.
    EXPECT_TRUE(RunCommandJson("SaveRelief3d"));
    script.Stop();
    ASSERT_EQ(script.next, 2u);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].previews.size(), 1u) << "the file is asked for once the mesh is made";
    EXPECT_TRUE(prompts[0].exclusive);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    const auto& shown = ModalRecorder::Get().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, L"Invalid file extension");
    EXPECT_EQ(shown[0].caption, L"Error");
    EXPECT_EQ(messagesBeforeReopening, 1u) << "the message comes before the dialog reopens";
    EXPECT_TRUE(exclusiveWhenReopened) << "the triangulation is kept";
}

// A relief whose refinement at the smallest tolerance runs for thousands of
// passes: noise, so that nearly every grid point is needed.
std::shared_ptr<bvReliefModel> NoiseRelief(int side)
{
    ReliefImage image(side, side);
    // The fixed seed gives the same noise on each run, so the work to be done does not vary.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto g = static_cast<unsigned char>(grey(random));
            image.SetRGB(x, y, g, g, g);
        }
    auto noise = std::make_shared<bvReliefModel>();
    noise->SetImage(image, 0.1, 3.0, false, nullptr);
    return noise;
}

// Clicks a button of the triangulation notice, through the input simulator,
// once the refinement is running: once the worker has handed its first
// preview to the view. What the notice was is kept for the test.
class NoticeClicker : public wxTimer {
public:
    NoticeClicker(std::string label, std::uint32_t firstObjectId) : label(std::move(label)), firstId(firstObjectId)
    {
    }

    // A copy of what the notice looked like, since the notice itself is gone when the test checks
    // it. The three flags start as the opposite of what the test expects, so a record that was not
    // filled in would fail.
    struct Seen {
        wxWindowID id = 0;
        wxWindow* parent = nullptr;
        wxString title, message;
        std::vector<wxString> buttons;
        bool closeBox = true;
        bool modal = true;
        bool toleranceDialogShown = true;
    };
    std::vector<Seen> notices;
    bool clicked = false;

    // Runs on each timer tick while the command processes events. It records a notice the first
    // time it sees it, then waits for a preview object before clicking, and clicks once at most.
    void Notify() override
    {
        dlgButtonDialog* notice = ShownNotice();
        if (!notice)
            return;
        // A different address counts as another notice, so a second one during the run would add a
        // second entry.
        if (notice != last) {
            last = notice;
            notices.push_back(Describe(notice));
        }
        if (clicked || PreviewObjectsSince(firstId).empty())
            return;
        wxWindow* button = ButtonLabelled(notice, label);
        // A button not yet laid out has no place to click. The tick gives up without setting
        // `clicked`, and a later one tries again.
        if (!button || !button->IsShownOnScreen() || button->GetScreenRect().width == 0)
            return;
        // The click is handled once this returns, by the command's own turns.
        wxUIActionSimulator mouse;
        const wxRect area = button->GetScreenRect();
        mouse.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
        mouse.MouseClick();
        clicked = true;
    }

private:
    static dlgButtonDialog* ShownNotice()
    {
        // Other dialogs may share this class, so the notice is known by its "Save Now" button. One
        // already marked for deletion is passed over.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<dlgButtonDialog*>(window);
                dialog && dialog->IsShown() && !dialog->IsBeingDeleted() && ButtonLabelled(dialog, "Save Now"))
                return dialog;
        return nullptr;
    }
    static wxWindow* ButtonLabelled(wxWindow* window, const std::string& text)
    {
        // Only direct children are searched, so the buttons must sit on the dialog itself and not
        // on a panel inside it.
        for (wxWindow* child : window->GetChildren())
            if (dynamic_cast<wxButton*>(child) && child->GetLabel() == wxString::FromUTF8(text))
                return child;
        return nullptr;
    }
    static Seen Describe(dlgButtonDialog* notice)
    {
        Seen seen;
        seen.id = notice->GetId();
        seen.parent = notice->GetParent();
        seen.title = notice->GetTitle();
        if (auto* text = FindChildOf<wxStaticText>(notice))
            seen.message = text->GetLabel();
        for (wxWindow* child : notice->GetChildren())
            if (dynamic_cast<wxButton*>(child))
                seen.buttons.push_back(child->GetLabel());
        seen.closeBox = (notice->GetWindowStyleFlag() & wxCLOSE_BOX) != 0;
        seen.modal = notice->IsModal();
        // The tolerance dialog may not exist at all, which counts as not shown.
        auto* tolerance = wxWindow::FindWindowById(dlgTriangulate::kDialogId);
        seen.toleranceDialogShown = tolerance && tolerance->IsShown();
        return seen;
    }

    std::string label;
    std::uint32_t firstId;
    // Used only to compare addresses; it may point to a notice already deleted and must not be
    // followed.
    dlgButtonDialog* last = nullptr;
};

// Swaps the bump relief for a large noisy one, so that the refinement is still running when the
// clicker gets to the notice.
class SaveRelief3dNoticeGui : public SaveRelief3dGui {
protected:
    void SetUp() override
    {
        SaveRelief3dGui::SetUp();
        relief = NoiseRelief(kSide);
        CBrenvik::GetInstance().GetDoc()->SetGeometry(relief);
    }
    // 599 x 599 cells, 358801 in all. A smaller side would shorten the refinement and leave less
    // time for the click.
    static constexpr int kSide = 600;
};

// A button pressed as the refinement ends, before the notice's last answer,
// closed the notice as any press does: it is honoured, never dropped.
TEST_F(SaveRelief3dGui, AButtonPressedAsTheRefinementEndsIsHonoured)
{
    // Just 4 x 4 points, so the refinement is over almost at once and the press falls at its end.
    const auto tiny = NoiseRelief(4);
    for (const std::string button : {"Stop", "Save Now"}) {
        SCOPED_TRACE(button);
        PreviewHandover previews;
        int polls = 0;
        bool pressed = false;
        // The triangulation is called directly, without the command, because the callback lets the
        // press be placed at a chosen turn of the waiting loop.
        const NoticedTriangulation noticed = TriangulateBehindNotice(window, *tiny, 0.01, previews, [&] {
            // The second turn follows the worker's first wait, which a
            // refinement this small does not outlast.
            if (++polls != 2)
                return;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* notice = dynamic_cast<dlgButtonDialog*>(top); notice && notice->IsShown())
                    for (wxWindow* child : notice->GetChildren())
                        if (dynamic_cast<wxButton*>(child) && child->GetLabel() == wxString::FromUTF8(button)) {
                            // The press is sent as an event and handled within this call. A
                            // simulated mouse click would wait in the queue and could arrive a
                            // turn later.
                            wxCommandEvent press(wxEVT_BUTTON, child->GetId());
                            press.SetEventObject(child);
                            pressed = child->GetEventHandler()->ProcessEvent(press);
                        }
        });
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(noticed.why.empty());
        // The outer flag must be set wherever the press fell. The inner one says whether the
        // refinement itself was cut short, and serves here only to word the message.
        EXPECT_TRUE(noticed.stopped) << (noticed.made.stopped ? "pressed while refining" : "pressed at the end");
        EXPECT_EQ(noticed.saveNow, button == "Save Now");
        // Even a stopped refinement hands back the mesh it has reached, which "Save Now" needs for
        // its file.
        EXPECT_TRUE(noticed.made.triangulation != nullptr);
    }
}

// The notice's buttons end a running refinement: "Stop" reopens the
// tolerance dialog offering the largest error left, and writes nothing even
// after a Save; "Save Now" goes straight on to the file, even after a
// Preview, and writes the mesh as far as it came.
TEST_F(SaveRelief3dNoticeGui, SaveNowAndStopEndARunningTriangulation)
{
    // 358801 cells, which sets the bound below at 89700 facets. A refinement run to its end would
    // make about twice that.
    const std::size_t cells = std::size_t(kSide - 1) * std::size_t(kSide - 1);
    const struct {
        const char* button;
        int pressed;  // in the tolerance dialog
        bool writes;
    } cases[] = {
        {"Stop", wxID_OK, false},
        {"Save Now", dlgTriangulate::kPreviewId, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string path = dir / "noise.stl";
        AnswerModals("Slower but Smaller", path);
        prompts.clear();
        // Taken afresh for each case, so that the clicker waits for a preview of this run and not
        // of an earlier one.
        firstObjectId = NextObjectId();
        NoticeClicker clicker(c.button, firstObjectId);
        ToleranceScript script;
        script.steps = {
            [&c](dlgTriangulate* d) {
                dynamic_cast<wxTextCtrl*>(d->FindWindow(dlgTriangulate::kToleranceId))->SetValue("0.01 mm");
                PressButton(d, c.pressed);
            },
            [](dlgTriangulate* d) { PressButton(d, wxID_CANCEL); },
        };
        // Both timers are started before the command, which returns only when it is finished. The
        // script answers the tolerance dialog, the clicker the notice.
        script.Start(20);
        clicker.Start(20);
        EXPECT_TRUE(RunCommandJson("SaveRelief3d"));
        clicker.Stop();
        script.Stop();

        EXPECT_TRUE(clicker.clicked);
        ASSERT_EQ(clicker.notices.size(), 1u);
        const NoticeClicker::Seen& notice = clicker.notices[0];
        EXPECT_EQ(notice.id, 10052);
        EXPECT_EQ(notice.parent, window);
        EXPECT_EQ(notice.title, "Save as 3D");
        EXPECT_EQ(notice.message, "Triangulating Geometry...");
        EXPECT_EQ(notice.buttons, (std::vector<wxString>{"Save Now", "Stop"}));
        EXPECT_FALSE(notice.closeBox);
        EXPECT_FALSE(notice.modal);
        EXPECT_FALSE(notice.toleranceDialogShown);
        EXPECT_TRUE(ModalRecorder::Get().shown.empty());
        if (c.writes) {
            // Only the first step was used: "Save Now" went on to the file although the dialog had
            // been left by Preview.
            EXPECT_EQ(script.next, 1u) << "the tolerance dialog reopened";
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].previews.size(), 1u);
            // A press before the refinement's first pass (a slow or busy
            // machine) saves the two triangles it starts from.
            const auto facets = ReadStl(path);
            EXPECT_GE(facets.size(), 2u);
            // Run to its end, the refinement would have made about half a
            // facet per cell.
            EXPECT_LT(facets.size(), cells / 4) << "the refinement was not stopped";
        } else {
            ASSERT_EQ(script.next, 2u);
            EXPECT_TRUE(prompts.empty()) << "a stopped Save asked for its file";
            EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
            // wcstod stops at the first character that is not part of the number, so the unit
            // after the value does no harm.
            const double offered = std::wcstod(script.shownValues[1].c_str(), nullptr);
            EXPECT_GT(offered, 0.01) << "the largest error left is offered";
            // The error left cannot exceed the relief's depth of 3 mm.
            EXPECT_LE(offered, 3.0);
        }
        EXPECT_TRUE(PreviewObjectsSince(firstObjectId).empty());
        EXPECT_FALSE(FindCommand("SaveRelief3d")->HasExclusiveView());
        // Removed so that one case's file cannot be taken for the other's, whatever their order.
        std::filesystem::remove(path);
        ModalRecorder::Get().Reset();
    }
}

// The same with the program's own main window, whose 3-D view draws the
// scene and drops the model from it while a command has the view to itself.
class SaveRelief3dMainWindowGui : public SaveRelief3dGui {
protected:
    wxFrame* MakeMainWindow() override { return CreateMainFrame(); }
    void TearDown() override
    {
        SaveRelief3dGui::TearDown();
        // The program's frame may leave more windows to delete, so events are pumped until those
        // are gone as well.
        PumpUntilIdleAndDeleted();
    }
};

TEST_F(SaveRelief3dMainWindowGui, OnePreviewStandsAloneWhileTheDialogIsReopened)
{
    AnswerModals("Slower but Smaller", dir / "unused.stl");
    CCAMCommand* command = FindCommand("SaveRelief3d");
    const std::uint32_t firstId = NextObjectId();
    struct Seen {
        std::vector<std::uint32_t> previews;
        bool exclusive;
    };
    std::vector<Seen> seen;
    // Notes the previews and the exclusive view at one moment; each step calls it before pressing
    // anything, so it sees what the step before has left.
    const auto look = [&] { seen.push_back({PreviewObjectsSince(firstId), command->HasExclusiveView()}); };
    const auto previewAt = [&](const char* tolerance) {
        // `tolerance` is copied because the returned step runs after previewAt has ended. `look`
        // can stay a reference, as it lives as long as the test.
        return [&look, tolerance](dlgTriangulate* d) {
            look();
            dynamic_cast<wxTextCtrl*>(d->FindWindow(dlgTriangulate::kToleranceId))->SetValue(tolerance);
            PressButton(d, dlgTriangulate::kPreviewId);
        };
    };
    ToleranceScript script;
    // A preview, a new one at another tolerance, then the same tolerance again,
    // which computes nothing.
    script.steps = {previewAt("0.5 mm"), previewAt("0.1 mm"), previewAt("0.1 mm"), [&](dlgTriangulate* d) {
                        look();
                        PressButton(d, wxID_CANCEL);
                    }};
    script.Start(20);
    EXPECT_TRUE(RunCommandJson("SaveRelief3d"));
    script.Stop();
    ASSERT_EQ(script.next, 4u);
    ASSERT_EQ(seen.size(), 4u);
    // seen[0] is the dialog's first opening, seen[1] follows the preview at 0.5 mm, seen[2] the
    // one at 0.1 mm and seen[3] the repeated 0.1 mm.
    EXPECT_TRUE(seen[0].previews.empty());
    EXPECT_FALSE(seen[0].exclusive) << "nothing to preview yet";
    for (std::size_t k = 1; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        // Exactly one each time: the old preview has to leave the scene when a new one comes, or
        // two meshes would be drawn over each other.
        ASSERT_EQ(seen[k].previews.size(), 1u);
        EXPECT_TRUE(seen[k].exclusive);
    }
    EXPECT_NE(seen[2].previews, seen[1].previews) << "a new tolerance replaces the preview";
    EXPECT_EQ(seen[3].previews, seen[2].previews) << "the same tolerance keeps it";
    EXPECT_TRUE(PreviewObjectsSince(firstId).empty());
    EXPECT_FALSE(command->HasExclusiveView());
    EXPECT_FALSE(command->IsRunning());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A press on the save window's last live frame, once the file is written and
// synced beside the old one and before it takes the old one's place: the old
// file stays byte for byte and nothing else is left in the folder. Not
// pressed, the window ends on its full bar with the Cancel greyed.
TEST_F(SaveRelief3dGui, APressOnTheLastLiveFrameKeepsTheOldFile)
{
    // Plain text far shorter than an STL header, so the old file cannot be mistaken for a new
    // mesh.
    const std::string earlier = "the earlier file";
    const std::string path = dir.Write("grid.stl", earlier);
    const auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const LastFramePress how : kEveryPress) {
        SCOPED_TRACE(PressName(how));
        AnswerModals("Faster but Larger", path);
        ExpectAPressOnTheLastLiveFrameHeard("Writing STL", how, [] { RunCommandJson("SaveRelief3d"); });
        EXPECT_TRUE(bytes() == earlier) << "the old file was replaced";
        // The old file is the one entry allowed; a temporary file left behind would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        PumpUntilIdleAndDeleted();
    }
    AnswerModals("Faster but Larger", path);
    ExpectTheUnpressedEndGreyed("Writing STL", [] { EXPECT_TRUE(RunCommandJson("SaveRelief3d")); });
    // With no press the new mesh has taken the old file's place, and all of it is there.
    EXPECT_EQ(ReadStl(path).size(), std::size_t(2 * 29 * 23));
}

// Presses of Cancel, by each door, from the save's working threads, mid-way
// and over its last frames, as the mesh replaces an earlier file: every press
// the screen showed on a live Cancel keeps the earlier file byte for byte;
// otherwise the new mesh is whole. Nothing else is left in the folder.
class SaveRelief3dSweepGui : public SaveRelief3dGui, public testing::WithParamInterface<LastFramePress> {};

TEST_P(SaveRelief3dSweepGui, PressesSweptOverTheLastFramesKeepTheOldFileWhenShownLive)
{
    const std::string earlier = "the earlier file";
    const std::string path = dir / "grid.stl";
    SweptCommand command;
    command.what = "Save as 3D over an earlier file";
    // Puts the earlier file back, since a press that came too late lets the new mesh replace it.
    command.prepare = [&] {
        dir.Write("grid.stl", earlier);
        AnswerModals("Faster but Larger", path);
    };
    command.run = [&] { RunCommandJson("SaveRelief3d"); };
    // Tells the sweep which way a run ended: false when the earlier file is untouched, true when
    // the new mesh is in its place. A file written in part is neither, and fails the facet count.
    command.committed = [&] {
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        std::ifstream in(path, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) == earlier)
            return false;
        EXPECT_EQ(ReadStl(path).size(), std::size_t(2 * 29 * 23)) << "the mesh went in only in part";
        return true;
    };
    // A sweep in which no press met a live Cancel would pass without having tested anything.
    EXPECT_GT(SweepPresses(command, GetParam()), 0) << "the door met no live Cancel";
}

INSTANTIATE_TEST_SUITE_P(EachDoor, SaveRelief3dSweepGui, testing::ValuesIn(kSweepDoors), DoorTestName);

// The fast kind takes each cell of the grid as two triangles and needs no tolerance, so no script
// stands ready to answer that dialog.
TEST_F(SaveRelief3dGui, FastPathWritesTheWholeGrid)
{
    const std::string path = dir / "grid.stl";
    AnswerModals("Faster but Larger", path);
    EXPECT_TRUE(RunCommandJson("SaveRelief3d"));
    EXPECT_EQ(ReadStl(path).size(), std::size_t(2 * 29 * 23));
}

TEST_F(SaveRelief3dGui, RefusesAPolygonModelQuietly)
{
    // A polygon model and an empty document are both refused before the first question, so no
    // modal may appear.
    for (std::shared_ptr<CGeometry> other : {std::shared_ptr<CGeometry>(std::make_shared<CPolygonModel2>()),
                                             std::shared_ptr<CGeometry>()}) {
        CBrenvik::GetInstance().GetDoc()->SetGeometry(other);
        EXPECT_FALSE(RunCommandJson("SaveRelief3d"));
    }
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
