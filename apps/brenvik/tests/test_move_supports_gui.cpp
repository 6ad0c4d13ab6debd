// "MoveSupports" on a real view canvas: the real dimensions dialog confirmed,
// presses sent to the canvas while the real notice is up, the preview line and
// the bar read back from the pixels, then "Done".

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "MeshFixtures.h"
#include "PreferenceStore.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "commands/CommandView.h"
#include "commands/dlgSupportDimensions.h"
#include "ProgressWindow.h"
#include "bv/testing/PolledBarEndHook.h"
#include "dialog_driver.h"
#include "finishing_watch.h"
#include "modal_hook.h"
#include "view/GLEngine.h"
#include "view_canvas_harness.h"

namespace {

bool IsRed(const Rgb& c) { return c.r > 0.8 && c.g < 0.3 && c.b < 0.3; }

int RedPixels(const CanvasHarness& h)
{
    int count = 0;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            count += IsRed(h.Pixel(x, y));
    return count;
}

class MoveSupportsGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        for (const char* key : {"SupportWidth", "SupportHeight", "SupportZ"})
            CBrenvik::GetPrefs().Remove(key);
        prefs.SetBool("DisplayMM", true);
        model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        doc().SetGeometry(model);
        job().Make3AxisJob();
        job().SetStock(MakeRectStock(Point(-10, -10, 0), Point(50, 40, 10)));
        op = std::make_shared<bvOpFace>();
        job().AddMachineOp(op);
        op->MarkCalculated();
        canvas = std::make_unique<CanvasHarness>(400, 300);
        canvas->doc.SetGeometry(model);
        SetCommandViewEngine(canvas->view->GetEngine());
    }
    void TearDown() override
    {
        SetCommandViewEngine(nullptr);
        canvas.reset();
        ModalRecorder::Get().Reset();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        AppTest::TearDown();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static CJob& job() { return *doc().GetJob(); }

    // The canvas's window point (y from the top) of a model point.
    wxPoint At(const Point& world)
    {
        const Point w = canvas->Project(world);
        return wxPoint(static_cast<int>(w.x), canvas->height - static_cast<int>(w.y));
    }
    void Press(const Point& world, bool left)
    {
        const wxPoint at = At(world);
        canvas->Mouse(wxEVT_MOTION, at.x, at.y);
        canvas->Mouse(left ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN, at.x, at.y);
        canvas->Mouse(left ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP, at.x, at.y, {});
    }

    std::shared_ptr<CPolygonModel2> model;
    std::shared_ptr<bvOpFace> op;
    std::unique_ptr<CanvasHarness> canvas;
};

TEST_F(MoveSupportsGui, TwoPressesOneRightPressAndDone)
{
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        if (!dynamic_cast<CdlgSupportDimensions*>(dialog)) {
            CloseDialog(dialog);
            return;
        }
        EXPECT_EQ(dialog->GetId(), 10018);
        EXPECT_EQ(dialog->GetTitle(), "Support Dimensions");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kWidthId))->ChangeValue("3");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kHeightId))->ChangeValue("2");
        PressButton(dialog, wxID_OK);
    };
    int redAfterFirst = 0, redBefore = -1;
    bool noticeShown = false;
    Rgb barBefore, barAfter;
    // Runs once the notice is up, from inside the command's wait loop. A timer,
    // not a queued call: the command's own yields would run a queued call early.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* notice = wxWindow::FindWindowById(10016);
        if (!notice || !notice->IsShown())
            return;
        poll.Stop();
        noticeShown = true;
        CGLEngine* engine = canvas->view->GetEngine();
        engine->ZoomToBox(Point(-10, -10, 0), Point(50, 40, 10));
        canvas->Paint();
        redBefore = RedPixels(*canvas);
        barBefore = canvas->PixelAt(Point(-5, 15, 10));
        Press(Point(-5, 15, 5), true);
        Press(Point(-5, 5, 5), true);
        canvas->Paint();
        redAfterFirst = RedPixels(*canvas);
        barAfter = canvas->PixelAt(Point(-5, 15, 10));
        Press(Point(20, 15, 5), false);
        PressButton(notice, CdlgAddSupports::kDoneId);
    });
    poll.Start(20);
    json_value args = json_value::Object();
    ASSERT_TRUE(CBrenvik::GetInstance().RunCommand("MoveSupports", args));
    EXPECT_TRUE(noticeShown);
    ASSERT_EQ(model->GetSupportCount(), 1);
    EXPECT_EQ(model->GetSupport(0).GetTriangles().size(), 120u);
    EXPECT_NEAR(model->GetSupport(0).GetStart().y, 15, 0.5);
    EXPECT_NEAR(model->GetSupport(0).GetStart().z, 5, 1e-9);
    EXPECT_TRUE(op->NeedsCalculation());
    // The program-zero marker shows a little red already; the line adds a run of it.
    EXPECT_GT(redAfterFirst, redBefore + 5);
    EXPECT_FALSE(barBefore.r == barAfter.r && barBefore.g == barAfter.g && barBefore.b == barAfter.b);
    EXPECT_EQ(canvas->view->GetEngine()->GetUICallback(), nullptr);
}

// The part's outlines are traced behind a progress window: a Cancel clicked
// in it once the tracing has ended, before the outlines are taken, ends the
// command with nothing asked and nothing changed; past that, the window
// offers no Cancel and says it is finishing.
TEST_F(MoveSupportsGui, TheOutlinesWindowTakesACancelUntilTheyAreTaken)
{
    bool dimensionsAsked = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        dimensionsAsked = dimensionsAsked || dynamic_cast<CdlgSupportDimensions*>(dialog);
        CloseDialog(dialog);
    };
    int lastAnswers = 0;
    bool heard = false;
    bv::BeforeTheLastAnswer() = [&] {
        if (wxGenericProgressDialog* window = ShownProgressDialog("Calculating outlines..."); window && lastAnswers++ == 0)
            heard = ClickCancel(window);
    };
    json_value args = json_value::Object();
    const bool ran = CBrenvik::GetInstance().RunCommand("MoveSupports", args);
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_FALSE(ran);
    EXPECT_EQ(lastAnswers, 1) << "the window was shown after the tracing had ended";
    EXPECT_TRUE(heard);
    EXPECT_FALSE(dimensionsAsked);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << "a Cancel is no failure";
    EXPECT_EQ(model->GetSupportCount(), 0);
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_EQ(doc().GetUndoCount(), 0u);
    EXPECT_EQ(canvas->view->GetEngine()->GetUICallback(), nullptr);
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(ShownProgressDialog("Calculating outlines..."), nullptr);

    // Not cancelled: the dimensions are asked once the window has said it is
    // finishing, with its Cancel gone.
    FinishingSeen seen;
    SetProgressWindowFactory(WatchedProgressWindows([&](const std::wstring&, int) { return WatchFinishing(seen); }));
    EXPECT_FALSE(CBrenvik::GetInstance().RunCommand("MoveSupports", args)) << "the dimensions were not confirmed";
    SetProgressWindowFactory(nullptr);
    EXPECT_TRUE(dimensionsAsked);
    EXPECT_EQ(seen.finishing, 1);
    EXPECT_EQ(seen.positions.size(), 1u);
    ExpectFinishedUnderTheWindow(seen);
    EXPECT_EQ(model->GetSupportCount(), 0);
    PumpUntilIdleAndDeleted();
}

// The stock a model gets at first: the part's own box, no room around it.
TEST_F(MoveSupportsGui, PressesWithNoRoomAroundThePartSayWhyAndCountNothing)
{
    job().SetStock(MakeRectStock(Point(0, 0, 0), Point(40, 30, 10)));
    op->MarkCalculated();
    ModalRecorder::Get().drive = [](wxDialog* dialog) {
        if (!dynamic_cast<CdlgSupportDimensions*>(dialog)) {
            CloseDialog(dialog);
            return;
        }
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kWidthId))->ChangeValue("3");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kHeightId))->ChangeValue("2");
        PressButton(dialog, wxID_OK);
    };
    std::vector<int> countsWhilePlacing;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* notice = wxWindow::FindWindowById(10016);
        if (!notice || !notice->IsShown())
            return;
        poll.Stop();
        canvas->view->GetEngine()->ZoomToBox(Point(-10, -10, 0), Point(50, 40, 10));
        canvas->Paint();
        // Beside each side of the part, beyond a corner, and just outside an edge.
        for (const Point& at : {Point(-5, 15, 5), Point(45, 15, 5), Point(20, -5, 5), Point(20, 35, 5),
                                Point(-5, -5, 5), Point(-0.5, 15, 5)}) {
            Press(at, true);
            countsWhilePlacing.push_back(model->GetSupportCount());
        }
        PressButton(notice, CdlgAddSupports::kDoneId);
    });
    poll.Start(20);
    platform().shown.clear();
    json_value args = json_value::Object();
    ASSERT_TRUE(CBrenvik::GetInstance().RunCommand("MoveSupports", args));
    EXPECT_EQ(countsWhilePlacing, std::vector<int>(6, 0));
    EXPECT_EQ(model->GetSupportCount(), 0);
    EXPECT_FALSE(op->NeedsCalculation());
    ASSERT_EQ(platform().shown.size(), 6u);
    for (const auto& said : platform().shown) {
        EXPECT_NE(said.message.find(L"the stock leaves no room around the part"), std::wstring::npos)
            << ToUtf8(said.message);
        EXPECT_EQ(said.title, L"Warning");
    }
}

}  // namespace
