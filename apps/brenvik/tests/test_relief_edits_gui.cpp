// Smoothing a relief and the geometry properties for real: the smoothness
// dialog moved through its slider, the popup progress, Undo through the main
// window, and the properties dialog read back in both units.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/intl.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "AppFolders.h"
#include "BrenvikAppLanguage.h"
#include "MainFrame.h"
#include "PopupProgressBar.h"
#include "commands/CMDGeometryProps.h"
#include "commands/CMDSmoothBitmap.h"
#include "bv/str.h"
#include "camlib/Translate.h"
#include "commands/CdlgSmoothBitmap.h"
#include "commands/GeometryProperties.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "place_part_fixtures.h"
#include "relief_edit_fixtures.h"
#include "ui_actions.h"

namespace {

// The real popup display, noting that it was shown.
class WatchedProgress : public bvProgressBar {
public:
    // Takes over the real display and passes each call on to it, so the popup behaves as it does
    // without the wrapper.
    explicit WatchedProgress(std::shared_ptr<bvProgressBar> real) : real(std::move(real)) {}
    bool Update(unsigned position) override { return real->Update(position); }
    void Done() override { real->Done(); }
    void Show() override
    {
        real->Show();
        // Noted at once, because the popup may be hidden again by the time the command returns and
        // the test can look.
        shownAndUp = real->IsShown();
    }
    void Hide() override { real->Hide(); }
    void SetMessage(std::wstring m) override { real->SetMessage(std::move(m)); }
    bool IsShown() override { return real->IsShown(); }
    void SetRange(int a, int b, std::wstring m) override { real->SetRange(a, b, std::move(m)); }
    void StartMulti(int parts, std::wstring m) override { real->StartMulti(parts, std::move(m)); }
    // Hands out the real next part unwrapped, so a Show on that part is not noted here.
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return real->GetNextProgress(); }

    std::shared_ptr<bvProgressBar> real;
    bool shownAndUp = false;
};

class ReliefEditsGui : public PlacePartDoc {
protected:
    // The factory is called with the title when the smoothing wants a progress display. Keeping
    // the wrapper in watched lets the test read it after the command has let go of its own
    // pointer.
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        ModalRecorder::Get().Reset();
        SetSmoothProgressFactory([this](const std::wstring& title) {
            watched = std::make_shared<WatchedProgress>(CPopupProgressBar::Create(title));
            return watched;
        });
    }
    // The factory captures this fixture, so it is taken out first. Destroy only schedules a
    // top-level window for deletion, so the queue is pumped before the base fixture is torn down.
    void TearDown() override
    {
        SetSmoothProgressFactory({});
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        ModalRecorder::Get().Reset();
        PumpUntilIdleAndDeleted();
        PlacePartDoc::TearDown();
    }
    std::shared_ptr<WatchedProgress> watched;
};

TEST_F(ReliefEditsGui, TheLevelLabelFollowsTheSliderOnceUpdated)
{
    CdlgSmoothBitmap dialog(nullptr, CdlgSmoothBitmap::ID_DIALOG, "Smooth Bitmap", wxDefaultPosition,
                            wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
    // The label keeps its initial text although the slider already stands at 50, since no update
    // event has been handled yet.
    EXPECT_EQ(dialog.levelLabel->GetLabel(), "000");
    EXPECT_EQ(dialog.levelSlider->GetMin(), 1);
    EXPECT_EQ(dialog.levelSlider->GetMax(), 100);
    EXPECT_EQ(dialog.levelSlider->GetValue(), 50);
    // The dialog is never shown, so the update events that idle time would send are sent by hand.
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(dialog.levelLabel->GetLabel(), "50");
}

TEST_F(ReliefEditsGui, SliderAtEightyOkProgressThenUndoAndCancel)
{
    const auto relief = SteppedRelief();
    doc->SetGeometry(relief);
    // A copy of the grid, taken before the command changes the relief in place.
    const auto before = Heights(*relief);
    CMainFrame* frame = CreateMainFrame();
    frame->Show();
    ASSERT_TRUE(WaitUntilShown(frame));

    bool ok = true;
    wxString caption;
    int id = 0;
    // One driver serves both runs: ok is captured by reference, so clearing it later turns the
    // second run into a cancel. An unexpected dialog is closed, as it would otherwise keep its
    // modal loop waiting.
    DialogDriver driver([&](wxDialog* dialog) {
        auto* smooth = dynamic_cast<CdlgSmoothBitmap*>(dialog);
        if (!smooth) {
            CloseDialog(dialog);
            return;
        }
        caption = dialog->GetTitle();
        id = dialog->GetId();
        if (!ok) {
            PressButton(dialog, wxID_CANCEL);
            return;
        }
        smooth->levelSlider->SetValue(80);
        wxCommandEvent moved(wxEVT_SLIDER, CdlgSmoothBitmap::ID_SLIDER);
        moved.SetInt(80);
        // SetValue sends no slider event of its own, so the one a user's drag would cause is made
        // here with the same value.
        smooth->levelSlider->ProcessWindowEvent(moved);
        smooth->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(smooth->levelLabel->GetLabel(), "80");
        PressButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(RunCommandJson("SmoothBitmap"));
    EXPECT_EQ(caption, "Smooth Bitmap");
    EXPECT_EQ(id, 10041);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->shownAndUp) << "the popup progress came up";
    EXPECT_NE(Heights(*relief), before);

    // Goes through the frame's menu handling instead of calling the document, so the route from
    // the menu to the undo is tested too.
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->ProcessWindowEvent(undo);
    EXPECT_EQ(Heights(*relief), before) << "Undo in the main window gives back the grid";

    ok = false;
    // Drops the wrapper of the first run. A pointer found after the second run could then only
    // come from a new call of the factory.
    watched.reset();
    EXPECT_FALSE(RunCommandJson("SmoothBitmap"));
    EXPECT_FALSE(watched) << "no progress after a cancel";
    EXPECT_EQ(Heights(*relief), before);
    // The undo used up the only record and the cancelled run pushed none.
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

TEST_F(ReliefEditsGui, PropertiesOfTheCubeInBothUnits)
{
    // A side of 25.4 mm is exactly one inch, so both units give round texts: 25.40 mm and 1.000
    // in.
    Load({BoxMesh(Point(0, 0, 0), Point(25.4, 25.4, 25.4))});
    for (bool mm : {true, false}) {
        SetDisplayMM(mm);
        std::vector<wxString> labels;
        wxString title;
        DialogDriver driver([&](wxDialog* dialog) {
            title = dialog->GetTitle();
            // The nine values have consecutive ids. Three of them read 0 and the other six 25.4,
            // in that order.
            for (int id = CdlgGeomProp::ID_FIRST_VALUE; id < CdlgGeomProp::ID_FIRST_VALUE + 9; ++id)
                labels.push_back(dialog->FindWindow(id)->GetLabel());
            labels.push_back(dialog->FindWindow(CdlgGeomProp::ID_TRIANGLES)->GetLabel());
            PressButton(dialog, wxID_OK);
        });
        ASSERT_TRUE(RunCommandJson("GeomProps"));
        EXPECT_EQ(title, "Geometry Properties");
        const wxString lo = mm ? "0.00 mm" : "0.000 in", hi = mm ? "25.40 mm" : "1.000 in";
        // The box has six faces of two triangles each, hence 12 in both units.
        EXPECT_EQ(labels, (std::vector<wxString>{lo, lo, lo, hi, hi, hi, hi, hi, hi, "12 Triangles"}));
    }
    // Reading the properties changes nothing, so there is nothing to undo.
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

TEST(GeometryPropsLanguageGui, ATriangleLineWithOtherConversionsStaysEnglish)
{
    // The test catalog gives "%ld Triangles" a "%s": formatting with it would read a number as text.
    const std::wstring userDir = GetUserDataDir();
    std::string dir;
    WideToUtf8(dir, userDir);
    const std::filesystem::path locale = std::filesystem::path(dir) / "locale";
    // The same catalog goes under both directory names, replacing a copy left there by an earlier
    // run.
    for (const char* language : {"xx", "de"}) {
        std::filesystem::create_directories(locale / language);
        std::filesystem::copy_file(TEST_CATALOG_DE, locale / language / "brenvik.mo",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    wxLocale* language = LoadInterfaceLanguage(userDir);
    ASSERT_NE(language, nullptr);
    // Without this check the test would also pass with no catalog loaded, since the text would be
    // English anyway.
    EXPECT_NE(wxGetTranslation("%ld Triangles"), "%ld Triangles") << "the catalog does translate it";
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(0, BoxMesh(Point(0, 0, 0), Point(1, 1, 1))));
    // The catalog's "%s" does not fit the number, so the English format has to be used, with the
    // 12 triangles of the box.
    EXPECT_EQ(MakeGeometryPropertyTexts(*model, true).triangles, L"12 Triangles");
    // Deleting the locale puts the previous one back, and the translator is cleared, so later
    // tests in this program read English texts again.
    delete language;
    bv::SetTranslator({});
}

}  // namespace
