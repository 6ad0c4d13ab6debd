// The view with a large model while the program waits: it draws a frame when
// what it shows changed, whoever changed it, and none of itself.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <gdk/gdk.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "camlib/Stock.h"
#include "view/GLEngine.h"
#include "view/RenderController.h"
#include "view/Scene.h"
#include "view/Scene2.h"
#include "view_canvas_harness.h"

namespace {

// Idle events the program went through while the filter was installed.
class IdleCount : public wxEventFilter {
public:
    IdleCount() { wxEvtHandler::AddFilter(this); }
    ~IdleCount() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        idles += event.GetEventType() == wxEVT_IDLE;
        return Event_Skip;
    }
    int idles = 0;
};

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop, as the program waits for the user, until `ticks` of a
// tenth-of-a-second timer have come, or until `done` holds.
void WaitAsTheProgramDoes(int ticks, const std::function<bool()>& done = {})
{
    wxGUIEventLoop loop;
    wxTimer timer;
    int seen = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++seen >= ticks || (done && done()))
            loop.Exit();
    });
    timer.Start(100);
    loop.Run();
    timer.Stop();
}

class ViewIdleGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        h = std::make_unique<CanvasHarness>(800, 600);
        ASSERT_TRUE(h->doc.GetJob()->SetStock(
            std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(200, 200, 10)))));
        // A million triangles: a frame of them takes a good part of a second
        // under the software renderer.
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(std::make_shared<bvPolygonObject>(kPolygonPart, WavyMesh(710)));
        h->doc.SetGeometry(model);
        h->view->ZoomAll();
        // The paints of the window's showing settle.
        WaitAsTheProgramDoes(100, [&] { return !h->view->HasFrameWaiting(); });
        ASSERT_GT(h->view->GetFrameCount(), 0);
        ASSERT_FALSE(h->view->HasFrameWaiting());
    }
    void TearDown() override
    {
        h.reset();
        AppTest::TearDown();
    }
    // Frames drawn while the program waits until `done`, or a generous while.
    int FramesUntil(const std::function<bool()>& done, int ticks = 200)
    {
        const int before = h->view->GetFrameCount();
        WaitAsTheProgramDoes(ticks, done);
        return h->view->GetFrameCount() - before;
    }

    std::unique_ptr<CanvasHarness> h;
};

TEST_F(ViewIdleGui, ALargeModelDrawsNoFrameWhileTheProgramWaits)
{
    const int frames = h->view->GetFrameCount();
    const double processor = ProcessorSeconds();
    IdleCount idle;
    WaitAsTheProgramDoes(20);
    const double used = ProcessorSeconds() - processor;
    std::printf("2 s waiting with a %zu-triangle model: %d frames, %.2f s of processor, %d idle events\n",
                static_cast<std::size_t>(2 * 710 * 710), h->view->GetFrameCount() - frames, used, idle.idles);
    EXPECT_GT(idle.idles, 0) << "the program never went idle";
    EXPECT_EQ(h->view->GetFrameCount(), frames) << "frames drawn with nothing changed";
}

TEST_F(ViewIdleGui, EachChangeIsDrawnOnceWhenTheProgramNextWaits)
{
    const int start = h->view->GetFrameCount();
    // Display objects added, changed and let go of, and the document changed
    // without a word to anyone: each drawn once, and then nothing more.
    bv::scene_handle marker;
    std::uint32_t line = scene2::kNoObject;
    const std::function<void()> changes[] = {
        [&] { marker = bv::scene::Get().AddPolyline(CPolylinef(), GLColor::Red); },
        [&] { marker->SetColor(GLColor::Blue); },
        [&] { marker.reset(); },
        [&] { line = scene2::object_table::Get().AddPolylines({}, GLColor::Red); },
        [&] { scene2::object_table::Get().SetVisible(line, false); },
        [&] { scene2::object_table::Get().Remove(line); },
        [&] { h->doc.GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(100, 100, 10)))); },
    };
    int expected = start;
    for (const auto& change : changes) {
        change();
        ++expected;
        EXPECT_EQ(FramesUntil([&] { return h->view->GetFrameCount() >= expected; }), 1);
        EXPECT_EQ(h->view->GetFrameCount(), expected);
    }
    EXPECT_EQ(FramesUntil([] { return false; }, 20), 0) << "frames drawn after the last change";
}

// The frame drawn ends the loop it was drawn in.
class FrameEndsTheWait : public CRenderStandard {
public:
    void Draw(bool interacting, CBrenvikDoc* doc) override
    {
        CRenderStandard::Draw(interacting, doc);
        drawn = true;
        if (loop && loop->IsRunning())
            loop->Exit();
    }
    wxGUIEventLoop* loop = nullptr;
    bool drawn = false;
};

TEST_F(ViewIdleGui, AChangeMadeByAWorkerWakesTheView)
{
    auto controller = std::make_shared<FrameEndsTheWait>();
    h->view->GetEngine()->SetRenderController(controller);
    std::uint32_t line = scene2::kNoObject;
    wxGUIEventLoop loop;
    controller->loop = &loop;
    // Only a hung test ever sees this timer.
    bool gaveUp = false;
    wxTimer limit;
    limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        gaveUp = true;
        loop.Exit();
    });
    limit.StartOnce(30000);
    // The program sleeps in its event loop; the worker's change comes with no event.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        line = scene2::object_table::Get().AddPolylines({}, GLColor::Red);
    });
    loop.Run();
    limit.Stop();
    worker.join();
    controller->loop = nullptr;
    EXPECT_FALSE(gaveUp) << "the worker's change never drawn";
    EXPECT_TRUE(controller->drawn);
    scene2::object_table::Get().Remove(line);
}

// The screen's grey level at a point of the canvas, once all drawn has reached it.
int ScreenGreyAt(wxWindow* window, int x, int y)
{
    gdk_display_sync(gdk_display_get_default());
    const wxPoint at = window->ClientToScreen(wxPoint(x, y));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!shot)
        return -1;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    const int grey = (p[0] + p[1] + p[2]) / 3;
    g_object_unref(shot);
    return grey;
}

TEST_F(ViewIdleGui, APaintThatMustWaitForItsFrameShowsNothingStale)
{
    // What the screen holds over the canvas: the part's last frame.
    const int x = h->width / 2, y = h->height / 2;
    const int drawn = ScreenGreyAt(h->view, x, y);
    ASSERT_LT(drawn, 230) << "the part is not where the test looks";
    // The document changes and a window is about to come over the view,
    // whose frame waits for it; meanwhile the toolkit asks for a paint.
    const int frames = h->view->GetFrameCount();
    h->doc.SetGeometry(std::make_shared<CPolygonModel2>());
    h->view->AwaitNextWindow();
    h->view->Refresh(false);
    h->view->Update();
    EXPECT_EQ(h->view->GetFrameCount(), frames) << "the frame did not wait";
    EXPECT_GT(ScreenGreyAt(h->view, x, y), 240) << "the old part left on the screen";
}

}  // namespace
