// The view canvas in a real window: navigation by synthesised mouse, wheel
// and key events, the interactive command's hook, put-off paints, and what a
// frame shows, read back pixel by pixel.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <wx/frame.h>

#include <sstream>

#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "app_test_support.h"
#include "brenvik/Job.h"
#include "camlib/Stock.h"
#include "command_fixtures.h"
#include "view/GLEngine.h"
#include "view/Pickable.h"
#include "view/RenderController.h"
#include "view/Renderers.h"
#include "view/UICallback.h"
#include "view_canvas_harness.h"
#include "view_model_fixtures.h"

namespace {

// Red must lead green by more than 0.1 and green lead blue by more than 0.05, so greys and white,
// whose channels are equal, fail at any brightness. For example, 0.8, 0.6, 0.3 passes.
bool IsGold(const Rgb& c)
{
    return c.r > 0.4 && c.r > c.g + 0.1 && c.g > c.b + 0.05;
}

// Calls are counted even when the hook declines them, so a test can tell an event that was refused
// from one that was never offered.
class TakingHook : public UICallback {
public:
    bool takeMouse = false, takeKeys = false;
    int mouseCalls = 0, keyCalls = 0;
    bool OnMouse(ViewMouseEvent) override
    {
        ++mouseCalls;
        return takeMouse;
    }
    bool OnKey(wxKeyEvent&, bool) override
    {
        ++keyCalls;
        return takeKeys;
    }
};

// A pickable that accepts every press.
class GreedyPickable : public Pickable {
public:
    // Nothing in the test registers the object: it takes presses from the moment it is
    // constructed, so its scope decides how long it is in play.
    bool OnPick() override
    {
        picked_ = true;
        return true;
    }
    bool OnHover() override { return false; }
};

class ViewCanvasGui : public AppTest {
protected:
    // One frame is painted before each test, so the tests start from a view whose matrices are set
    // up and whose first-paint work is done.
    void SetUp() override
    {
        AppTest::SetUp();
        h = std::make_unique<CanvasHarness>();
        ASSERT_TRUE(h->Paint());
    }
    // The harness goes first, while what the base fixture set up still exists.
    void TearDown() override
    {
        h.reset();
        AppTest::TearDown();
    }
    CGLEngine& Engine() { return *h->view->GetEngine(); }

    std::unique_ptr<CanvasHarness> h;
};

TEST_F(ViewCanvasGui, DragsPanAndZoomByTheirPixels)
{
    using B = CanvasHarness::Buttons;
    // Project() counts y from the bottom of the window while mouse events count from the top, so a
    // move from y 100 to 80 raises the projected point by 20.
    const Point before = h->Project(Point(0, 0, 0));
    h->Mouse(wxEVT_RIGHT_DOWN, 100, 100);
    h->Mouse(wxEVT_MOTION, 150, 80, B{false, true});
    h->Mouse(wxEVT_RIGHT_UP, 150, 80);
    const Point after = h->Project(Point(0, 0, 0));
    EXPECT_NEAR(after.x - before.x, 50.0, 1e-3);
    EXPECT_NEAR(after.y - before.y, 20.0, 1e-3);
    // Mode 3 is the state with no drag running; a plain left drag is mode 2.
    EXPECT_EQ(h->view->GetDragMode(), 3);
    EXPECT_FALSE(h->view->HasCapture());

    // Zoom carries over from one pass to the next, so each pass reads its own starting value. Ten
    // pixels down multiply it by 1.1 whichever of the two modifiers is held with the left button.
    for (const B held : {B{true, false, true, false}, B{true, false, false, true}}) {
        const double zoom = Engine().GetZoom();
        h->Mouse(wxEVT_LEFT_DOWN, 100, 100, held);
        EXPECT_TRUE(Engine().IsInteracting());
        h->Mouse(wxEVT_MOTION, 100, 110, held);
        h->Mouse(wxEVT_LEFT_UP, 100, 110);
        EXPECT_NEAR(Engine().GetZoom() / zoom, 1.1, 1e-9);
        EXPECT_FALSE(Engine().IsInteracting());
    }
}

TEST_F(ViewCanvasGui, AWheelNotchZoomsAboutTheCentre)
{
    const int cx = h->width / 2, cy = h->height / 2;
    // The move puts the stored mouse position at the centre before the wheel turns.
    h->Mouse(wxEVT_MOTION, cx, cy);
    Point under;
    // The model point under the mouse is taken on the plane z = 0 and projected again after the
    // zoom: if the zoom were about another place, its projection would drift.
    ASSERT_TRUE(Engine().ScreenPointOnPlane(cx, cy, Plane(Point(0, 0, 0), Point(0, 0, 1)), under));
    const Point centre = h->Project(under);
    const double zoom = Engine().GetZoom();
    // 120 is the standard wheel delta of one notch.
    h->Wheel(cx, cy, 120);
    EXPECT_NEAR(Engine().GetZoom() / zoom, 1.1, 1e-9);
    const Point after = h->Project(under);
    EXPECT_NEAR(after.x, centre.x, 1.0);
    EXPECT_NEAR(after.y, centre.y, 1.0);
}

TEST_F(ViewCanvasGui, HooksAndPicksComeBeforeNavigation)
{
    TakingHook hook;
    hook.takeMouse = true;
    Engine().SetUICallback(&hook);
    const Point before = h->Project(Point(10, 0, 0));
    h->Mouse(wxEVT_LEFT_DOWN, 100, 100);
    h->Mouse(wxEVT_MOTION, 140, 100, {true});
    // A press the hook takes must start nothing: no mouse capture, no drag mode and no rotation by
    // the move that follows.
    EXPECT_FALSE(h->view->HasCapture());
    EXPECT_EQ(h->view->GetDragMode(), 3);
    EXPECT_EQ(h->Project(Point(10, 0, 0)), before);
    EXPECT_EQ(hook.mouseCalls, 2);
    h->Mouse(wxEVT_LEFT_UP, 140, 100);

    // A drag begun before the hook goes on without asking it.
    Engine().SetUICallback(nullptr);
    // The release above may have reached the hook as well, so the count starts again from zero.
    // The press that follows is made with no hook set, which lets the drag begin.
    hook.mouseCalls = 0;
    h->Mouse(wxEVT_LEFT_DOWN, 100, 100);
    Engine().SetUICallback(&hook);
    h->Mouse(wxEVT_MOTION, 140, 100, {true});
    EXPECT_EQ(hook.mouseCalls, 0);
    // The zero count alone could mean the move was lost; the changed projection shows that it went
    // to the drag.
    EXPECT_NE(h->Project(Point(10, 0, 0)), before);
    h->Mouse(wxEVT_LEFT_UP, 140, 100);

    // A press a pickable takes reaches neither the hook nor the drag.
    hook.mouseCalls = 0;
    {
        // The inner block ends the pickable's life before the test goes on, so it cannot take
        // later presses.
        GreedyPickable greedy;
        h->Mouse(wxEVT_LEFT_DOWN, 120, 120);
        EXPECT_EQ(hook.mouseCalls, 0);
        EXPECT_FALSE(h->view->HasCapture());
        EXPECT_EQ(h->view->GetDragMode(), 3);
    }
    // The hook is a local object and the engine was given its address, so it is unset before the
    // hook goes out of scope.
    Engine().SetUICallback(nullptr);
}

TEST_F(ViewCanvasGui, EventsOnTheEdgeKeepTheStoredPosition)
{
    h->Mouse(wxEVT_MOTION, 30, 40);
    // A zero in either coordinate is enough for the event to leave the stored position at 30, 40,
    // so each axis is tried alone and then both together.
    for (const auto& [x, y] : {std::pair{0, 50}, std::pair{50, 0}, std::pair{0, 0}}) {
        h->Mouse(wxEVT_MOTION, x, y);
        EXPECT_EQ(h->view->GetMouseX(), 30);
        EXPECT_EQ(h->view->GetMouseY(), 40);
    }
}

TEST_F(ViewCanvasGui, ArrowKeysRotateUnlessTheHookTakesThem)
{
    // A 40-pixel drag to the right is the rotation of one right-arrow press.
    CanvasHarness other;
    // The second canvas starts from the same view as the fixture's, so one drag here and one key
    // press there must project the same point to the same place.
    other.Mouse(wxEVT_LEFT_DOWN, 100, 100);
    other.Mouse(wxEVT_MOTION, 140, 100, {true});
    other.Mouse(wxEVT_LEFT_UP, 140, 100);
    h->Key(wxEVT_KEY_DOWN, WXK_RIGHT);
    const Point p(10, 20, 5);
    EXPECT_NEAR(h->Project(p).x, other.Project(p).x, 1e-3);
    EXPECT_NEAR(h->Project(p).y, other.Project(p).y, 1e-3);

    TakingHook hook;
    hook.takeKeys = true;
    Engine().SetUICallback(&hook);
    // The view is already turned by the right-arrow press. A left arrow that got past the hook
    // would turn it back, and the projection would differ.
    const Point before = h->Project(p);
    h->Key(wxEVT_KEY_DOWN, WXK_LEFT);
    EXPECT_EQ(h->Project(p), before);
    EXPECT_EQ(hook.keyCalls, 1);
    Engine().SetUICallback(nullptr);
}

TEST_F(ViewCanvasGui, ALostCaptureEndsTheDrag)
{
    h->Mouse(wxEVT_LEFT_DOWN, 100, 100);
    EXPECT_EQ(h->view->GetDragMode(), 2);
    // The event is made by hand and sent straight to the view, so the window system may still
    // regard the mouse as captured. That is why the end of the test releases it if needed.
    wxMouseCaptureLostEvent lost(h->view->GetId());
    lost.SetEventObject(h->view);
    h->view->ProcessWindowEvent(lost);
    EXPECT_EQ(h->view->GetDragMode(), 3);
    EXPECT_FALSE(Engine().IsInteracting());
    if (h->view->HasCapture())
        h->view->ReleaseMouse();
}

TEST_F(ViewCanvasGui, APaintWithoutAttentionWaitsThirtyMilliseconds)
{
    h->view->SetAttentionProbe([] { return false; });
    // Frames are counted because a put-off paint leaves no other trace: RefreshNow() and the pump
    // must finish with the count unchanged and the paint marked as deferred.
    const int frames = h->view->GetFrameCount();
    h->view->RefreshNow();
    PumpUntilIdle();
    EXPECT_EQ(h->view->GetFrameCount(), frames);
    EXPECT_TRUE(h->view->IsPaintDeferred());
    // The frame arrives later by itself, without another refresh. The loop allows at least two
    // seconds, 400 waits of 5 ms, and ends at the first new frame, so a slow machine only makes it
    // longer.
    for (int i = 0; i < 400 && h->view->GetFrameCount() == frames; ++i) {
        wxMilliSleep(5);
        PumpUntilIdle();
    }
    EXPECT_GT(h->view->GetFrameCount(), frames);
}

TEST_F(ViewCanvasGui, TheSizeIsLoggedAtTheFirstPaintAndAfterAResizeOnly)
{
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    spdlog::default_logger()->sinks().push_back(sink);
    // The log is searched afresh at each call, so the result is the total since the sink was
    // added.
    auto count = [&] {
        const std::string text = log.str();
        std::size_t n = 0;
        for (std::size_t at = text.find("OpenGL Client Size"); at != std::string::npos;
             at = text.find("OpenGL Client Size", at + 1))
            ++n;
        return n;
    };
    // Two paints at an unchanged size must add no line.
    ASSERT_TRUE(h->Paint());
    ASSERT_TRUE(h->Paint());
    EXPECT_EQ(count(), 0u);  // the first paint came in SetUp
    h->Resize(320, 240);
    // A loaded window system may deliver the new size late: paint until it shows.
    for (int i = 0; i < 500 && count() == 0; ++i) {
        ASSERT_TRUE(h->Paint());
        wxMilliSleep(10);
    }
    // Painting twice more after the size has shown up proves that one resize logs one line and not
    // one per frame.
    ASSERT_TRUE(h->Paint());
    ASSERT_TRUE(h->Paint());
    EXPECT_EQ(count(), 1u);
    // The expected text uses the size the window really got, since the window system need not
    // grant the 320 by 240 asked for.
    const wxSize size = h->view->GetClientSize();
    EXPECT_NE(log.str().find(fmt::format("OpenGL Client Size {}, {} ScaleFactor: 1, Effective Size: {}, {} ", size.x,
                                         size.y, size.x, size.y)),
              std::string::npos)
        << log.str();
    spdlog::default_logger()->sinks().pop_back();
}

// Reads the line width the frame drew with.
class LineWidthController : public CRenderStandard {
public:
    // The width is read inside Draw, when the frame's context is current and its state has been
    // set. Asked from outside, it could be another value.
    void Draw(bool, CBrenvikDoc*) override { glGetFloatv(GL_LINE_WIDTH, &width); }
    float width = 0;
};

TEST_F(ViewCanvasGui, LinesAreThickWhileThePreferenceHolds)
{
    auto controller = std::make_shared<LineWidthController>();
    Engine().SetRenderController(controller);
    // Thick comes first, so the second pass also shows that the width goes back to 1 and does not
    // stay at 3.
    for (const bool thick : {true, false}) {
        SetDisplayThickLines(thick);
        ASSERT_TRUE(h->Paint());
        EXPECT_EQ(controller->width, thick ? 3.0f : 1.0f);
    }
}

TEST_F(ViewCanvasGui, ZoomAllFitsStockAndModelWithFivePercentToSpare)
{
    ASSERT_TRUE(h->doc.GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -10), Point(40, 30, 0)))));
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(SquareObject(-20, 0, 10, 10, 2, false));
    h->doc.SetGeometry(model);
    h->view->ZoomAll();
    // The box x -20..40 grown by 5 % about 10 is 63 wide; one of its sides fills the view.
    const Point lo = h->Project(Point(-21.5, 0, 0)), hi = h->Project(Point(41.5, 0, 0));
    // In y the box runs from 0 to 30, and 5 % more makes 31.5 about the centre 15, hence -0.75 to
    // 30.75.
    const Point bottom = h->Project(Point(0, -0.75, 0)), top = h->Project(Point(0, 30.75, 0));
    const bool widthFits = std::abs((hi.x - lo.x) - h->width) < 2.0;
    const bool heightFits = std::abs((top.y - bottom.y) - h->height) < 2.0;
    EXPECT_TRUE(widthFits || heightFits) << hi.x - lo.x << " " << top.y - bottom.y;
    // When the height is the side that fits, the width must still not run past the window.
    EXPECT_LE(hi.x - lo.x, h->width + 2.0);
    const Point centre = h->Project(Point(10, 15, 0));
    EXPECT_NEAR(centre.x, h->width / 2.0, 2.0);
}

TEST_F(ViewCanvasGui, TheFirstFrameOfAChangedModelIsFittedToIt)
{
    // Seen from above, a model raised far above all the view held is drawn
    // where the flat one was: the frame's depth range must take it in.
    ASSERT_TRUE(h->doc.GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -2), Point(20, 20, 0)))));
    const auto square = [](double z) {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(SquareObject(0, 0, 20, 20, z, false));
        return model;
    };
    h->doc.SetGeometry(square(-1));
    // Looking straight down, height does not move a point on the screen, so the same pixel can be
    // tested for both models.
    Engine().SetRotation(0, 0);
    h->view->ZoomAll();
    ASSERT_TRUE(h->Paint());
    ASSERT_TRUE(IsGold(h->PixelAt(Point(10, 10, -1))));
    // No ZoomAll follows this change, so the paint itself has to widen the depth range from z = -1
    // to z = 150.
    h->doc.SetGeometry(square(150));
    ASSERT_TRUE(h->Paint());
    EXPECT_TRUE(IsGold(h->PixelAt(Point(10, 10, 150)))) << "the raised model was clipped";
}

// Adds a fixed scene seen from above: a stock 60 units wide with a 20-unit square in the middle at
// z = 2. Fitting adds 5 %, so 63 units span the fitted side.
class ViewFramesGui : public ViewCanvasGui {
protected:
    void SetUp() override
    {
        ViewCanvasGui::SetUp();
        ASSERT_TRUE(h->doc.GetJob()->SetStock(
            std::make_shared<CRectStock>(BoundingBox(Point(-30, -30, -10), Point(30, 30, 0)))));
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(SquareObject(-10, -10, 10, 10, 2, false));
        h->doc.SetGeometry(model);
        Engine().SetRotation(0, 0);
        h->view->ZoomAll();
    }
};

TEST_F(ViewFramesGui, TheModelStockAndPlateShowAndAnExclusiveViewHidesTheModel)
{
    ASSERT_TRUE(h->Paint());
    EXPECT_TRUE(IsGold(h->PixelAt(Point(0, 0, 2))));
    EXPECT_FALSE(bvView::GetModelIds().empty());
    // The stock box's edge in dark grey; the plate's translucent grey beside the stock.
    const Rgb edge = h->PixelAt(Point(30, 0, 0));
    EXPECT_LT(edge.r, 0.5);
    const Point plateAt = h->Project(Point(-30, 0, 0));
    // The stock ends at x = -30, so 8 pixels further left lies beside it, on the plate.
    const Rgb plate = h->Pixel(static_cast<int>(plateAt.x) - 8, static_cast<int>(plateAt.y));
    EXPECT_FALSE(IsWhite(plate));
    EXPECT_NEAR(plate.r, plate.g, 0.03);
    EXPECT_NEAR(plate.g, plate.b, 0.03);

    TestCommand exclusive("exclusive_view_check");
    // Both flags are needed for the exclusive view: below, ending the run brings the model back
    // although the exclusive flag is still set.
    exclusive.SetRunning(true);
    exclusive.SetExclusiveView(true);
    ASSERT_TRUE(h->Paint());
    EXPECT_FALSE(IsGold(h->PixelAt(Point(0, 0, 2))));
    // The id lists follow the latest frame: the model's and the plate's are emptied, while the
    // job's remain.
    EXPECT_TRUE(bvView::GetModelIds().empty());
    EXPECT_TRUE(bvView::GetPlateIds().empty());
    EXPECT_FALSE(bvView::GetJobIds().empty());
    EXPECT_LT(h->PixelAt(Point(30, 0, 0)).r, 0.5);  // the stock box stays

    exclusive.SetRunning(false);
    ASSERT_TRUE(h->Paint());
    EXPECT_TRUE(IsGold(h->PixelAt(Point(0, 0, 2))));
}

TEST_F(ViewFramesGui, ADocumentWithoutAJobStillShowsTheModel)
{
    // The view was fitted while the job was still there; the frame must then do without its stock.
    h->doc.SetJob(nullptr);
    ASSERT_TRUE(h->Paint());
    EXPECT_TRUE(IsGold(h->PixelAt(Point(0, 0, 2))));
}

TEST_F(ViewFramesGui, ARightDragMovesTheModelsPixels)
{
    ASSERT_TRUE(h->Paint());
    // The place is kept in window pixels from before the drag, so the checks below compare fixed
    // spots and do not follow the camera.
    const Point centre = h->Project(Point(0, 0, 2));
    ASSERT_TRUE(IsGold(h->Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y))));
    // After a drag of 60 right and 40 up the model's centre is there, and not at the old place.
    using B = CanvasHarness::Buttons;
    h->Mouse(wxEVT_RIGHT_DOWN, 100, 100);
    h->Mouse(wxEVT_MOTION, 160, 60, B{false, true});
    h->Mouse(wxEVT_RIGHT_UP, 160, 60);
    ASSERT_TRUE(h->Paint());
    // The mouse went from y 100 to 60, which is 40 up, and pixel rows count from the bottom, hence
    // plus 40.
    EXPECT_TRUE(IsGold(h->Pixel(static_cast<int>(centre.x) + 60, static_cast<int>(centre.y) + 40)));
    // The model spans about 20 of the 63 units across: 60 pixels left of the new centre are off it.
    EXPECT_FALSE(IsGold(h->Pixel(static_cast<int>(centre.x) - 75, static_cast<int>(centre.y))));
}

TEST(ViewControllerBounds, AnEmptyViewHasNoBounds)
{
    // With a null document and nothing to show, the answer must be an invalid box, not a box of no
    // size at the origin, which a fit would take as content.
    const std::shared_ptr<CRenderController> controller = MakeRenderStandard();
    EXPECT_FALSE(controller->GetBounds(false, nullptr).IsValid());
}

} // namespace
