// Picking the model's outlines in the real view with the real dialog: clicks
// at projected points of the outlines, the list's rows and buttons, the
// owner's callback, and the red and magenta drawings.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "view/GLEngine.h"
#include "view/PolylinePicker.h"
#include "view/Renderers.h"
#include "view/Scene2.h"
#include "view/SelectDialog.h"
#include "view_canvas_harness.h"
#include "view_model_fixtures.h"

namespace {

bool IsRed(const Rgb& c)
{
    return c.r > 0.6 && c.g < 0.35 && c.b < 0.35;
}

class ContourPickerGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        static bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(BRENVIK_IMG_SOURCE_DIR "/select_contours.xrc");
        }();
        ASSERT_TRUE(loaded);
        doc = GetController().GetDoc();
        saved = doc->GetGeometry();
        model = std::make_shared<CPolygonModel2>();
        // Outlines 0, 1 and 2 side by side, then 3 on top of 0 and a two-point edge 4.
        // The faces lie 1 below their outlines, so the red drawings show.
        model->AddObject(SquareObject(0, 0, 10, 10, -1, true, 1));
        model->AddObject(SquareObject(20, 0, 30, 10, -1, true, 1));
        model->AddObject(SquareObject(40, 0, 50, 10, -1, true, 1));
        model->AddObject(SquareObject(0, 0, 10, 10, -1, true, 1));
        model->AddObject(std::make_shared<bvPolygonObject>(kPolygonPart, std::vector<CFace2>{}, std::vector<CPolylinef>{},
                                                           std::vector<CPolylinef>{CPolylinef(Pointf(0, 20, 0), Pointf(50, 20, 0))}));
        doc->SetGeometry(model);
        h = std::make_unique<CanvasHarness>(500, 300);
        h->view->GetEngine()->SetDocumentSource([] { return GetController().GetDoc(); });
        h->view->GetEngine()->SetRotation(0, 0);
        h->view->ZoomAll();
        ASSERT_TRUE(h->Paint());
    }
    void TearDown() override
    {
        delete picker;
        picker = nullptr;
        h.reset();
        doc->SetGeometry(saved);
        AppTest::TearDown();
    }

    std::string Uuid(int object) { return (*model->GetObject(object)->GetEdges())[0].uuid; }

    void Open(const std::vector<OpContour>& current = {})
    {
        picker = new PolylinePicker(h->frame, &current, [this](bool ok) { calls.push_back(ok); }, 1.0);
    }

    // Window pixels from the top left of a model point, moved by (dx, dy).
    wxPoint At(const Point& model, int dx = 0, int dy = 0)
    {
        const Point w = h->Project(model);
        return wxPoint(static_cast<int>(std::lround(w.x)) + dx, h->height - static_cast<int>(std::lround(w.y)) + dy);
    }

    bool Click(const Point& p, int dx = 0, int dy = 0)
    {
        const wxPoint w = At(p, dx, dy);
        return Pickable::PickAll(h->view->GetEngine(), w.x, w.y);
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        wxCheckListBox* list = picker->GetDialog()->GetList();
        for (unsigned i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetString(i).ToStdString());
        return rows;
    }

    void Press(const char* name)
    {
        wxWindow* button = picker->GetDialog()->FindWindow(XRCID(name));
        ASSERT_NE(button, nullptr) << name;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    CBrenvikDoc* doc = nullptr;
    std::shared_ptr<CGeometry> saved;
    std::shared_ptr<CPolygonModel2> model;
    std::unique_ptr<CanvasHarness> h;
    PolylinePicker* picker = nullptr;
    std::vector<bool> calls;
};

TEST_F(ContourPickerGui, AClickWithinTenPixelsTogglesAndTheLatestPickComesFirst)
{
    Open();
    ASSERT_TRUE(picker->GetDialog()->IsShown());
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Click(Point(25, 0, 0), 0, 11));  // beyond 10 pixels below the edge: out of reach
    EXPECT_TRUE(Click(Point(25, 0, 0), 0, 9));
    EXPECT_TRUE(Click(Point(50, 5, 0), 6, 0));
    // Outlines 0 and 3 coincide: only the earlier one toggles.
    EXPECT_TRUE(Click(Point(0, 5, 0)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 0 ", "Polyline 2 ", "Polyline 1 "}));
    std::vector<OpContour> out{OpContour()};
    picker->CollectSelected(&out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].uuid, Uuid(0));
    EXPECT_EQ(out[1].uuid, Uuid(2));
    EXPECT_EQ(out[2].uuid, Uuid(1));
    EXPECT_FALSE(out[0].offsetPaths.empty());

    // A click on a selected outline drops its row; the two-point edge is never picked.
    EXPECT_TRUE(Click(Point(25, 10, 0)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 0 ", "Polyline 2 "}));
    EXPECT_FALSE(Click(Point(25, 20, 0)));
}

TEST_F(ContourPickerGui, PicksFollowTheViewAfterItMoves)
{
    Open();
    ASSERT_TRUE(Click(Point(25, 0, 0)));  // projected for this view
    ASSERT_TRUE(Click(Point(25, 0, 0)));  // and off again
    const wxPoint old = At(Point(25, 0, 0));
    h->view->GetEngine()->PanPixels(0, 40);
    EXPECT_FALSE(Pickable::PickAll(h->view->GetEngine(), old.x, old.y));
    EXPECT_TRUE(Click(Point(25, 0, 0)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 1 "}));
}

TEST_F(ContourPickerGui, FlipAndTheCheckBoxMoveTheOffsetToTheOtherSide)
{
    Open();
    ASSERT_TRUE(Click(Point(25, 0, 0)));
    auto offsetWidth = [&] {
        const SelectableContour& e = picker->GetEntries().front();
        EXPECT_EQ(e.offsetPaths.size(), 1u);
        BoundingBox box;
        for (const Pointf& p : e.offsetPaths.at(0).points)
            box.Extend(Point(p));
        return box.max.x - box.min.x;
    };
    const double unflipped = offsetWidth();
    wxCheckListBox* list = picker->GetDialog()->GetList();
    // The first row is not selected by itself: Flip waits for one.
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    Press("idFlip");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 1 "}));
    list->SetSelection(0);
    Press("idFlip");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 1 (FLIPPED)"}));
    EXPECT_TRUE(list->IsChecked(0));
    const double flipped = offsetWidth();
    EXPECT_NEAR(std::abs(flipped - unflipped), 4.0, 0.05);  // 1 mm each side, to the other side

    // Unticking the box unflips, as the toolkit reports a click on it.
    list->Check(0, false);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(0);
    list->ProcessWindowEvent(event);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 1 "}));
    EXPECT_NEAR(offsetWidth(), unflipped, 1e-6);
}

TEST_F(ContourPickerGui, DeleteKeepsTheRowNumberOrMovesToTheLastRow)
{
    Open();
    for (const double x : {5.0, 25.0, 45.0})
        ASSERT_TRUE(Click(Point(x, 0, 0)));
    wxCheckListBox* list = picker->GetDialog()->GetList();
    list->SetSelection(1);
    Press("idDelete");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 2 ", "Polyline 0 "}));
    EXPECT_EQ(list->GetSelection(), 1);
    Press("idDelete");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 2 "}));
    EXPECT_EQ(list->GetSelection(), 0);
    list->SetSelection(wxNOT_FOUND);
    Press("idDelete");
    Press("idFlip");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 2 "}));
}

TEST_F(ContourPickerGui, TheOwnerHearsOnceOfOkCancelOrDestruction)
{
    struct Case {
        const char* button;
        std::vector<bool> expected;
    };
    for (const Case& c : {Case{"wxID_OK", {true}}, Case{"wxID_CANCEL", {false}}, Case{nullptr, {false}}}) {
        calls.clear();
        Open();
        if (c.button != nullptr) {
            Press(c.button);
            EXPECT_FALSE(picker->GetDialog()->IsShown());
        }
        delete picker;
        picker = nullptr;
        PumpUntilIdle();
        EXPECT_EQ(calls, c.expected) << (c.button ? c.button : "destroyed");
    }
}

TEST_F(ContourPickerGui, ACallbackMayDestroyThePicker)
{
    const std::vector<OpContour> none;
    int heard = 0;
    picker = new PolylinePicker(h->frame, &none, [&](bool) {
        ++heard;
        PolylinePicker* doomed = picker;
        picker = nullptr;
        delete doomed;
    }, 1.0);
    SelectDialog* dialog = picker->GetDialog();
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
    event.SetEventObject(ok);
    ok->ProcessWindowEvent(event);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(picker, nullptr);
    PumpUntilIdle();
    EXPECT_EQ(Pickable::GetCount(), 0);
}

TEST_F(ContourPickerGui, StoredContoursAreKeptOnlyWhenTheirEdgeCanBePicked)
{
    OpContour kept;
    kept.uuid = Uuid(1);
    kept.flip = true;
    OpContour unknown;
    unknown.uuid = "no such edge";
    OpContour tooShort;
    tooShort.uuid = (*model->GetObject(4)->GetEdges())[0].uuid;
    Open({unknown, kept, tooShort});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 1 (FLIPPED)"}));
    std::vector<OpContour> out;
    picker->CollectSelected(&out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].flip);
    // A new pick comes before the stored one.
    ASSERT_TRUE(Click(Point(45, 0, 0)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 2 ", "Polyline 1 (FLIPPED)"}));
}

TEST_F(ContourPickerGui, AReliefOffersNothingAndEveryClickPassesThrough)
{
    doc->SetGeometry(std::make_shared<bvReliefModel>());
    Open();
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Contour toolpaths require a polygon geometry");
    EXPECT_TRUE(picker->GetEntries().empty());
    EXPECT_FALSE(Click(Point(5, 0, 0)));

    // Objects without edges give nothing to pick either.
    delete picker;
    picker = nullptr;
    auto bare = std::make_shared<CPolygonModel2>();
    bare->AddObject(SquareObject(0, 0, 10, 10, 0, false));
    doc->SetGeometry(bare);
    Open();
    EXPECT_TRUE(picker->GetEntries().empty());
    EXPECT_FALSE(Click(Point(5, 0, 0)));
}

TEST_F(ContourPickerGui, AClickInTheViewDrawsThePathRedAndOkEndsIt)
{
    Open();
    const wxPoint beside = At(Point(5, 0, 0), 0, 4);
    h->Mouse(wxEVT_LEFT_DOWN, beside.x, beside.y);
    h->Mouse(wxEVT_LEFT_UP, beside.x, beside.y);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 0 "}));
    EXPECT_FALSE(h->view->HasCapture());
    // The model's dark grey edge lines lie on the outline and the table
    // draws after the picker's objects; with the table emptied (the unchanged
    // model is not rebuilt), the red is the picker's. The stock box, rebuilt
    // every frame, runs along the outline's side at y = 0: the far side is
    // looked at.
    scene2::object_table::Get().Clear();
    ASSERT_TRUE(h->Paint());
    for (const double x : {2.0, 5.0, 8.0})
        EXPECT_TRUE(IsRed(h->PixelAt(Point(x, 10, 0)))) << x;
    EXPECT_FALSE(IsRed(h->PixelAt(Point(25, 10, 0))));
    picker->GetDialog()->GetList()->SetSelection(0);
    Press("idFlip");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Polyline 0 (FLIPPED)"}));
    Press("wxID_OK");
    EXPECT_EQ(calls, std::vector<bool>{true});
}

} // namespace
