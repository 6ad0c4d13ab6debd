// The contour and pocket dialog on a real display with the 3-D view's real
// path picker: the pocket form through path picking and back to OK, the
// contour form with its stepover hidden, and Cancel.

#include <gtest/gtest.h>

#include <cmath>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/ContourPicking.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "operation_command_support.h"
#include "view/GLEngine.h"
#include "view/Pickable.h"
#include "view/PolylinePicker.h"
#include "view/SelectDialog.h"
#include "view_canvas_harness.h"
#include "view_model_fixtures.h"

namespace {

// The program's picker, over the test's own view, reachable from the test.
class ViewPicking : public ContourPicking {
public:
    // The callback goes straight to the real picker, so its own OK and Cancel drive the command.
    // The radius passed in is the one the command worked out.
    ViewPicking(wxWindow* parent, const std::vector<OpContour>& current, ContourPickingDone done, double radius)
        : picker(std::make_unique<PolylinePicker>(parent, &current, std::move(done), radius))
    {
    }
    void GetSelection(std::vector<OpContour>& out) override { picker->CollectSelected(&out); }
    // Owned here, and this object is owned by the command; the fixture keeps just a plain pointer
    // to it.
    std::unique_ptr<PolylinePicker> picker;
};

// A missing control gives a text that no expectation matches, so the comparison fails readably
// instead of crashing on a null window.
std::string Label(wxWindow* dialog, const char* name)
{
    wxWindow* window = dialog->FindWindow(XRCID(name));
    return window ? window->GetLabel().utf8_string() : "<missing>";
}

class ContourPocketGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
        // The static makes the resources load once per process, however many tests run. The
        // handlers have to be registered before a dialog can be built from them, and a failed load
        // fails each test at the assertion below.
        static bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(BRENVIK_IMG_SOURCE_DIR "/select_contours.xrc");
        }();
        ASSERT_TRUE(loaded);
        model = std::make_shared<CPolygonModel2>();
        model->AddObject(SquareObject(0, 0, 10, 10, -1, true, 1));
        doc().SetGeometry(model);
        h = std::make_unique<CanvasHarness>(500, 300);
        // The view draws the program's own document, the same one the command works on.
        h->view->GetEngine()->SetDocumentSource([] { return GetController().GetDoc(); });
        // A fixed rotation and zoom make the projected position of a model point predictable,
        // which ClickAt depends on.
        h->view->GetEngine()->SetRotation(0, 0);
        h->view->ZoomAll();
        ASSERT_TRUE(h->Paint());
        SetContourPickingMaker([this](const std::vector<OpContour>& current, ContourPickingDone done,
                                      double radius) -> std::unique_ptr<ContourPicking> {
            auto picking = std::make_unique<ViewPicking>(h->frame, current, std::move(done), radius);
            // Ownership passes to the command on return. This pointer is good only while the
            // picking lasts.
            picker = picking->picker.get();
            return picking;
        });
    }
    void TearDown() override
    {
        // The order matters: an open picking has to end before the canvas goes, because its picker
        // was created with the canvas frame as parent. The maker captures this fixture, so it is
        // removed as well.
        static_cast<CCMDToolpathContour2*>(CBrenvik::GetInstance().FindCommand("toolpath_contour"))->OnAppClosing();
        SetContourPickingMaker({});
        ModalRecorder::Get().Reset();
        h.reset();
        OperationCommandTest::TearDown();
    }
    static bool Running() { return CBrenvik::GetInstance().FindCommand("toolpath_contour")->IsRunning(); }

    // Clicks where a model point appears on the canvas and tells whether something was picked.
    bool ClickAt(const Point& p)
    {
        const Point w = h->Project(p);
        // The projected height is measured from the opposite edge to the one picking expects, so
        // it is flipped: with a canvas height of 300, 120 becomes 180.
        return Pickable::PickAll(h->view->GetEngine(), static_cast<int>(std::lround(w.x)),
                                 h->height - static_cast<int>(std::lround(w.y)));
    }

    std::shared_ptr<CPolygonModel2> model;
    std::unique_ptr<CanvasHarness> h;
    // Null until the command has asked for a picker.
    PolylinePicker* picker = nullptr;
};

TEST_F(ContourPocketGui, APocketPicksOnePathAndIsAddedOnOk)
{
    int showing = 0;
    std::vector<std::string> titles, counts;
    bool stepoverShown = false;
    // Runs at each opening of the dialog, and showing tells the two apart: the first goes off to
    // pick a path, the second accepts.
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        ++showing;
        titles.push_back(dialog->GetTitle().utf8_string());
        // Read before a button is pressed, so it is the count the dialog opened with.
        counts.push_back(Label(dialog, "idPolylineLabel"));
        stepoverShown = dialog->FindWindow(XRCID("idStepover"))->IsShown();
        if (showing == 1) {
            XRCCTRL(*dialog, "idRPM", wxTextCtrl)->ChangeValue("");  // not checked on the way to picking
            PressButton(dialog, XRCID("idSelectPolylines"));
            return;
        }
        // OK does check the field, so it gets a speed within 100 to 100000; the operation must
        // carry it at the end.
        XRCCTRL(*dialog, "idRPM", wxTextCtrl)->ChangeValue("12000");
        PressButton(dialog, wxID_OK);
    };
    // Returns while picking is still open, which is why the flag is up and the picker can be
    // reached from here.
    ASSERT_TRUE(RunCommandJson("toolpath_pocket"));
    EXPECT_TRUE(Running());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(platform().shown.empty());
    // The middle of the model square's lower side, which runs from x = 0 to 10 at y = 0.
    EXPECT_TRUE(ClickAt(Point(5, 0, 0)));
    wxWindow* ok = picker->GetDialog()->FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    PressButton(picker->GetDialog(), wxID_OK);
    // The dialog reopens and the operation is added while pending events run, so the checks have
    // to wait for this.
    PumpUntilIdle();

    EXPECT_EQ(showing, 2);
    EXPECT_EQ(titles, (std::vector<std::string>{"Pocket Toolpath", "Pocket Toolpath"}));
    // The second count shows that the path picked in the view arrived in the reopened form.
    EXPECT_EQ(counts, (std::vector<std::string>{"0 Polylines Selected", "1 Polylines Selected"}));
    EXPECT_TRUE(stepoverShown);
    EXPECT_FALSE(Running());
    ASSERT_EQ(AllOps().size(), 1u);
    auto pocket = std::dynamic_pointer_cast<bvOpPocket>(AllOps()[0]);
    ASSERT_TRUE(pocket);
    EXPECT_EQ(pocket->GetContours().size(), 1u);
    EXPECT_EQ(pocket->GetRPM(), 12000);
}

TEST_F(ContourPocketGui, TheContourFormHidesTheStepoverAndCancelLeavesTheJob)
{
    // Both start as true, so the test also fails if the dialog never opens.
    bool stepoverShown = true, labelShown = true;
    std::string title;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        title = dialog->GetTitle().utf8_string();
        stepoverShown = dialog->FindWindow(XRCID("idStepover"))->IsShown();
        labelShown = dialog->FindWindow(XRCID("idStepoverLabel"))->IsShown();
        XRCCTRL(*dialog, "idStepover", wxTextCtrl)->ChangeValue("0");  // never read for a contour
        // This OK is refused with a message and the dialog stays open, so Cancel is needed to
        // close it.
        PressButton(dialog, wxID_OK);  // no paths yet
        PressButton(dialog, wxID_CANCEL);
    };
    const DocumentSnapshot before = TakeSnapshot(doc());
    EXPECT_TRUE(RunCommandJson("toolpath_contour"));
    EXPECT_EQ(title, "Contour Toolpath");
    EXPECT_FALSE(stepoverShown);
    EXPECT_FALSE(labelShown);
    // Exactly one message, from the refused OK; Cancel brings up none.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No polylines selected");
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(Running());
}

}  // namespace
