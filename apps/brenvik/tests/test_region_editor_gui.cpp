// The machining region editor in the real main window: kinds chosen in the
// real dialog, regions clicked on the real 3-D view with the input simulator,
// a keep-out deleted through the list's menu, Escape, and the view's pixels
// read back: the magenta preview, then the stored region drawn by the job.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "Brenvik.h"
#include "commands/CMDDefineBoundary.h"
#include "commands/RegionEditorHooks.h"
#include "commands/dlgSelectRegionType.h"
#include "dialog_driver.h"
#include "gui/PopupMenus.h"
#include "job_setup_support.h"
#include "modal_hook.h"
#include "ui_actions.h"
#include "view_canvas_harness.h"
#include "view/GLEngine.h"

namespace {

bool IsMagenta(const Rgb& c) { return c.r > 0.65 && c.b > 0.65 && c.g < 0.45; }

// The real view canvas in its own window, drawing the controller's document;
// the editor reaches it through its hooks as it reaches the main window's view.
class RegionEditorGui : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        // The stock top above the model's, so the stored outlines are not hidden in its top face.
        SetStock(Point(-10, -10, 0), Point(50, 40, 15));
        doc().ClearUndo();
        canvas = std::make_unique<CanvasHarness>(600, 450);
        CGLEngine* engine = canvas->view->GetEngine();
        engine->SetDocumentSource([] { return CBrenvik::GetInstance().GetDoc(); });
        RegionEditorHooks hooks;
        hooks.setCallback = [engine](UICallback* callback) { engine->SetUICallback(callback); };
        hooks.pointOnPlane = [engine](int x, int y, const Plane& plane, Point& hit) {
            return engine->ScreenPointOnPlane(x, y, plane, hit);
        };
        hooks.showTopView = [this, engine] {
            engine->ResetView();
            canvas->view->ZoomAll();
            canvas->view->RefreshNow();
        };
        hooks.redraw = [this] {
            canvas->view->RequestRedraw();
            canvas->view->Refresh();
        };
        SetRegionEditorHooks(hooks);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        SetPopupMenuPresenter({});
        if (auto* editor = FindCommand("DefineBoundary"); editor && editor->IsRunning())
            editor->OnAppClosing();
        SetRegionEditorHooks({});
        canvas.reset();
        PumpUntilIdleAndDeleted();
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }
    wxWindow* View() { return canvas->view; }
    // Where a click at this view pixel meets the stock top.
    Point Hit(wxPoint pixel)
    {
        Point hit;
        EXPECT_TRUE(canvas->view->GetEngine()->ScreenPointOnPlane(pixel.x, pixel.y,
                                                                  Plane(Point(0, 0, 15), Point(0, 0, 1)), hit));
        return hit;
    }
    // A magenta pixel within two pixels of a view pixel (y from the top), in a frame painted now.
    bool MagentaNear(wxPoint at)
    {
        if (!canvas->Paint())
            return false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (IsMagenta(canvas->Pixel(at.x + dx, canvas->height - 1 - (at.y + dy))))
                    return true;
        return false;
    }
    // The last painted frame, kept beside the test program for people to look at.
    void KeepScreenshot(const std::string& name)
    {
        wxImage image(canvas->width, canvas->height);
        for (int y = 0; y < canvas->height; ++y)
            for (int x = 0; x < canvas->width; ++x) {
                const Rgb c = canvas->Pixel(x, canvas->height - 1 - y);
                image.SetRGB(x, y, static_cast<unsigned char>(c.r * 255), static_cast<unsigned char>(c.g * 255),
                             static_cast<unsigned char>(c.b * 255));
            }
        std::filesystem::create_directories("screenshots");
        image.SaveFile("screenshots/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    void ClickView(wxPoint at, bool right = false)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(View()->ClientToScreen(at));
        PumpUntilIdle();
        sim.MouseClick(right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
        PumpUntilIdle();
    }
    void MoveTo(wxPoint at)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(View()->ClientToScreen(at));
        PumpUntilIdle();
    }
    std::unique_ptr<CanvasHarness> canvas;
};

TEST_F(RegionEditorGui, RegionsClickedOnTheRealViewThenDeletedUndoneAndEnded)
{
    std::vector<std::vector<std::wstring>> listsShown;
    int showing = 0;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        auto* kinds = dynamic_cast<dlgSelectRegionType*>(dialog);
        ASSERT_NE(kinds, nullptr);
        ++showing;
        std::vector<std::wstring> items;
        for (unsigned i = 0; i < kinds->GetRegionList()->GetCount(); ++i)
            items.push_back(kinds->GetRegionList()->GetString(i).ToStdWstring());
        listsShown.push_back(items);
        if (showing == 1) {
            EXPECT_EQ(dialog->GetTitle(), "Select Region Type");
            EXPECT_EQ(dialog->GetId(), ID_SELECT_REGION_TYPE);
            PressButton(dialog, ID_REGION_CORNER_RECT);
        } else if (showing == 2) {
            PressButton(dialog, ID_REGION_POLYGON);
        } else if (showing == 3) {
            PressButton(dialog, ID_EXCLUDE_CENTRE_RECT);
        } else if (showing == 4) {
            wxListBox* list = kinds->GetRegionList();
            // Below the last entry: no menu.
            int menus = 0;
            SetPopupMenuPresenter([&](wxWindow&, wxMenu& menu) {
                ++menus;
                wxCommandEvent pick(wxEVT_MENU, menu.FindItemByPosition(0)->GetId());
                menu.ProcessEvent(pick);
            });
            ClickWindow(list, wxPoint(10, list->GetClientSize().y - 3));
            wxUIActionSimulator sim;
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            PumpUntilIdle();
            EXPECT_EQ(menus, 0);
            // On the third entry: "Delete" erases the keep-out.
            int y = 0;
            while (y < list->GetClientSize().y && list->HitTest(wxPoint(10, y)) != 2)
                ++y;
            ASSERT_LT(y, list->GetClientSize().y);
            sim.MouseMove(list->ClientToScreen(wxPoint(10, y + 2)));
            PumpUntilIdle();
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 2; }));
            EXPECT_EQ(menus, 1);
            PressButton(dialog, ID_REGION_CORNER_RECT);
        } else {
            PressButton(dialog, ID_REGION_DONE);
        }
    };
    ASSERT_TRUE(RunCommandJson("DefineBoundary"));
    ASSERT_TRUE(FindCommand("DefineBoundary")->IsRunning());
    const wxSize size = View()->GetClientSize();
    const wxPoint c(size.x / 2, size.y / 2);

    // A rectangle from two corners, with the magenta preview while it is drawn.
    const wxPoint a = c + wxPoint(-120, -80), b = c + wxPoint(100, 90), moved = c + wxPoint(60, 50);
    ClickView(a);
    MoveTo(moved);
    EXPECT_TRUE(MagentaNear(wxPoint((a.x + moved.x) / 2, a.y)));
    EXPECT_TRUE(MagentaNear(wxPoint(moved.x, (a.y + moved.y) / 2)));
    KeepScreenshot("region_editor_preview");
    const Point ha = Hit(a), hb = Hit(b);
    ClickView(b);
    ASSERT_TRUE(PumpUntil([&] { return showing == 2; }));
    ASSERT_EQ(job().GetMachineBoundary().size(), 1u);
    const CPolyline& rect = job().GetMachineBoundary()[0];
    ASSERT_EQ(rect.Size(), 4);
    EXPECT_TRUE(PointsNear(rect.At(0), ha, 1e-6));
    EXPECT_TRUE(PointsNear(rect.At(2), hb, 1e-6));
    EXPECT_NEAR(rect.At(1).z, 15, 1e-9);

    // A polygon ended by a right click after three points.
    const wxPoint p1 = c + wxPoint(-60, 120), p2 = c + wxPoint(0, 150), p3 = c + wxPoint(60, 120);
    ClickView(p1);
    ClickView(p2);
    ClickView(p2, true);  // two points: stays open
    EXPECT_EQ(job().GetMachineBoundary().size(), 1u);
    ClickView(p3);
    ClickView(p3, true);
    ASSERT_TRUE(PumpUntil([&] { return showing == 3; }));
    ASSERT_EQ(job().GetMachineBoundary().size(), 2u);
    EXPECT_EQ(job().GetMachineBoundary()[1].Size(), 3);

    // A keep-out from its centre and a corner.
    ClickView(c + wxPoint(-200, 0));
    ClickView(c + wxPoint(-180, 20));
    ASSERT_TRUE(PumpUntil([&] { return showing == 4; }));
    EXPECT_EQ(job().GetMachineExclusion().size(), 0u);  // deleted through the menu in showing 4
    ASSERT_EQ(listsShown.size(), 4u);
    EXPECT_EQ(listsShown[3], (std::vector<std::wstring>{L"Region 1", L"Region 2", L"Exclude 1"}));

    // The stored rectangle drawn by the job along the clicked edges.
    EXPECT_TRUE(MagentaNear(wxPoint((a.x + b.x) / 2, a.y)));
    EXPECT_TRUE(MagentaNear(wxPoint(b.x, (a.y + b.y) / 2)));
    EXPECT_FALSE(MagentaNear(c + wxPoint(-20, -10)));
    KeepScreenshot("region_editor_stored");

    // Escape in the view ends the editor with a shape half drawn.
    ClickView(c);
    ASSERT_TRUE(FocusWindow(View()));
    PressKey(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !FindCommand("DefineBoundary")->IsRunning(); }));
    EXPECT_EQ(job().GetMachineBoundary().size(), 2u);
    EXPECT_EQ(canvas->view->GetEngine()->GetUICallback(), nullptr);

    // Four records: three adds and the delete; one undo brings the keep-out back.
    ASSERT_EQ(doc().GetUndoCount(), 4u);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(job().GetMachineBoundary().size(), 2u);
    ASSERT_EQ(job().GetMachineExclusion().size(), 1u);
    EXPECT_EQ(job().GetMachineExclusion()[0].Size(), 4);
}

}  // namespace
