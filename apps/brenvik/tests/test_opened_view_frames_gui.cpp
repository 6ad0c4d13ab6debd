// The view's frames around an open into the main window: the part that goes
// in is drawn once, however many changes the open brings and however often
// the toolkit repaints the main window around the view, and the Orient
// Geometry window shown over the view right after the open paints first.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "MeshFixtures.h"
#include "bv/PolygonObject.h"
#include "camlib/Stock.h"
#include "bv/json.h"
#include "main_frame_support.h"
#include "modal_hook.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "view/GLEngine.h"
#include "view/GLView.h"

namespace {

// The view draws no frame of its own accord meanwhile: its repaint every
// 150 ms while the program is idle would count among the open's frames. Only
// the main window hears idle events, which draws the frames asked for and
// runs the queued commands.
class IdleOnlyForTheMainWindow {
public:
    explicit IdleOnlyForTheMainWindow(wxWindow* frame) : frame(frame), style(frame->GetExtraStyle())
    {
        wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
        frame->SetExtraStyle(style | wxWS_EX_PROCESS_IDLE);
    }
    ~IdleOnlyForTheMainWindow()
    {
        wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
        frame->SetExtraStyle(style);
    }

private:
    wxWindow* frame;
    long style;
};

// The view's frame count when the document holds the opened part (seen at
// the first event after it took it: a frame is drawn in a paint's handler,
// after this filter), at the Orient Geometry window's first paint, and once
// the view has no frame waiting after it (read as the program goes idle, when
// every change already made has asked for its frame); then the window is
// closed as its OK does.
class OrientWindowWatch : public wxEventFilter {
public:
    OrientWindowWatch(GLView& view, std::function<bool()> opened) : view(view), opened(std::move(opened))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~OrientWindowWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (openedAt < 0 && opened())
            openedAt = view.GetFrameCount();
        if (settledAt >= 0)
            return Event_Skip;
        if (!orient) {
            if (event.GetEventType() == wxEVT_PAINT)
                if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
                    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
                        top && top->GetTitle() == "Orient Geometry") {
                        orient = top;
                        paintedAt = view.GetFrameCount();
                    }
            return Event_Skip;
        }
        if (event.GetEventType() == wxEVT_IDLE && !view.HasFrameWaiting()) {
            settledAt = view.GetFrameCount();
            wxTopLevelWindow* shown = orient;
            shown->CallAfter([shown] { shown->Hide(); });
        }
        return Event_Skip;
    }

    GLView& view;
    std::function<bool()> opened;
    wxTopLevelWindow* orient = nullptr;
    int openedAt = -1;
    int paintedAt = -1;
    int settledAt = -1;
};

class OpenedViewFramesGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalRecorder::Get().Reset();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        doc().MarkUnchanged();
        frame = ShowMainFrame(1000, 700);
    }
    void TearDown() override
    {
        CBrenvik::GetInstance().ClearQueue();
        DestroyMainFrame();
        ModalRecorder::Get().Reset();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }

    // Opens a 30 x 20 x 5 box as the Open menu's command does, its queued
    // steps (the orient window, the fit) run to the end.
    void OpenBoxStl()
    {
        const std::string stl = dir.Write("part.stl", BinaryStl(BoxRecords(30, 20, 5)));
        json_value args;
        args["filename"].SetString(stl);
        args["units"].SetString("mm");
        CBrenvik::GetInstance().QueueCommand("open_stl_file", args);
        CBrenvik::GetInstance().RunQueuedCommands();
    }

    CMainFrame* frame = nullptr;
    TempDir dir;
};

// The open runs from the command queue as a menu's does, and the orient step
// it queues follows at once. Until the window's first paint the view draws
// nothing; by the time nothing is waiting it has drawn the part once: not
// once for the main window's repaint as the progress window closed (which
// reached the view twice), again for the repaint under the orient window, and
// again for the fit.
TEST_F(OpenedViewFramesGui, TheOpenedPartIsDrawnOnceAndTheOrientWindowPaintsFirst)
{
    ASSERT_NE(frame, nullptr);
    GLView& view = *frame->GetView();
    view.SetAttentionProbe([] { return true; });
    IdleOnlyForTheMainWindow idle(frame);
    ASSERT_TRUE(WaitFor([&] { return !view.HasFrameWaiting(); }));

    // Frames drawn before the document takes the part (the open's windows
    // answering to the end) are of what the view held before.
    const CGeometry* before = doc().GetGeometry().get();
    OrientWindowWatch watch(view, [&] { return doc().GetGeometry().get() != before; });
    OpenBoxStl();

    ASSERT_NE(dynamic_cast<CPolygonModel2*>(doc().GetGeometry().get()), nullptr);
    ASSERT_GE(watch.openedAt, 0);
    ASSERT_NE(watch.orient, nullptr) << "the orient window painted";
    EXPECT_EQ(watch.paintedAt - watch.openedAt, 0) << "frames drawn before the orient window painted";
    ASSERT_GE(watch.settledAt, 0) << "the view had frames waiting all along";
    // One frame, or two when a repaint the toolkit sends of itself comes
    // later than the wait that merges them (an idle display can be that slow).
    EXPECT_GE(watch.settledAt - watch.openedAt, 1) << "frames drawn of the opened part";
    EXPECT_LE(watch.settledAt - watch.openedAt, 2) << "frames drawn of the opened part";
}

// The orient window's OK ends the open with the fit, which the program draws
// as it next waits: one frame for the fit and the commands' ends together,
// none while a command holds the program. Each frame of a large part costs
// a good part of a second under a software renderer, and three drawn inside
// the fit left the program deaf for over a second after the OK.
TEST_F(OpenedViewFramesGui, TheOrientWindowsOkIsFollowedByOneFrameDrawnOnceTheCommandsHaveEnded)
{
    ASSERT_NE(frame, nullptr);
    GLView& view = *frame->GetView();
    view.SetAttentionProbe([] { return true; });
    IdleOnlyForTheMainWindow idle(frame);
    ASSERT_TRUE(WaitFor([&] { return !view.HasFrameWaiting(); }));

    const CGeometry* before = doc().GetGeometry().get();
    OrientWindowWatch watch(view, [&] { return doc().GetGeometry().get() != before; });
    OpenBoxStl();
    ASSERT_GE(watch.settledAt, 0) << "the orient window was never closed";
    EXPECT_TRUE(CBrenvik::GetInstance().GetQueue().empty()) << "the fit ran with the open";
    const int drawnInCommands = view.GetFrameCount() - watch.settledAt;

    ASSERT_TRUE(WaitFor([&] { return !view.HasFrameWaiting(); }));
    EXPECT_EQ(drawnInCommands, 0) << "frames drawn while the orient step and the fit ran";
    EXPECT_EQ(view.GetFrameCount() - watch.settledAt, 1) << "frames drawn after the OK";
    // The frame is of the fitted part.
    int width = 0, height = 0;
    frame->GetGLEngine()->GetSize(width, height);
    const Pointf centre = frame->GetGLEngine()->Project(Pointf(Point(15, 10, 2.5)));
    EXPECT_NEAR(centre.x, width / 2.0, 2);
    EXPECT_NEAR(centre.y, height / 2.0, 2);
}

// A change waiting for its frame when the fit is queued (the picture's relief
// just put in place) is drawn with the fit: the idle that runs the fit draws
// one frame of the fitted view, not one before the fit and one after it.
TEST_F(OpenedViewFramesGui, AFrameWaitingWhenOnlyTheFitIsQueuedIsDrawnWithTheFit)
{
    ASSERT_NE(frame, nullptr);
    GLView& view = *frame->GetView();
    view.SetAttentionProbe([] { return true; });
    IdleOnlyForTheMainWindow idle(frame);
    const auto part = [] {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(0, BoxMesh(Point(0, 0, 0), Point(30, 20, 5))));
        return model;
    };
    doc().SetGeometry(part());
    doc().GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(30, 20, 5))));
    ASSERT_TRUE(WaitFor([&] { return !view.HasFrameWaiting(); }));
    frame->GetGLEngine()->Zoom(40);

    const int before = view.GetFrameCount();
    doc().SetGeometry(part());
    view.DrawSoon();
    CBrenvik::GetInstance().QueueCommand("FitToWindow");
    ASSERT_TRUE(WaitFor([&] { return !view.HasFrameWaiting() && CBrenvik::GetInstance().GetQueue().empty(); }));
    EXPECT_EQ(view.GetFrameCount() - before, 1);
    int width = 0, height = 0;
    frame->GetGLEngine()->GetSize(width, height);
    const Pointf centre = frame->GetGLEngine()->Project(Pointf(Point(15, 10, 2.5)));
    EXPECT_NEAR(centre.x, width / 2.0, 2);
    EXPECT_NEAR(centre.y, height / 2.0, 2);
}

}  // namespace
