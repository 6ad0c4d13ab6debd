/*
 * Runs a GLView in a frame and captures its frames as they are drawn. The constructor gives the
 * view's engine a ReadingController, which counts slices and copies each whole frame into the
 * harness's pixels. Paint asks for a frame and handles events until the view's frame count moves;
 * Pixel and PixelAt then read that copy, not the live canvas. Mouse, Wheel and Key bypass the
 * window system and hand their events to the view directly.
 */
#include "view_canvas_harness.h"

#include <algorithm>
#include <chrono>

#include <GL/gl.h>
#include <wx/frame.h>

#include "app_test_support.h"
#include "view/GLEngine.h"
#include "view/RenderController.h"

namespace {

// The standard frame, then the pixels read back before the canvas swaps,
// once the frame is whole.
class ReadingController : public CRenderStandard {
public:
    explicit ReadingController(CanvasHarness& h) : harness(h) {}
    void Draw(bool interacting, CBrenvikDoc* doc) override
    {
        CRenderStandard::Draw(interacting, doc);
        ++harness.slices;
        ReadIfWhole();
    }
    void DrawMore() override
    {
        CRenderStandard::DrawMore();
        ++harness.slices;
        ReadIfWhole();
    }
    void ReadIfWhole()
    {
        // A partly drawn frame is not read, so the pixels of the last whole one stay in place.
        if (!FrameWhole())
            return;
        glFinish();
        harness.pixels.assign(static_cast<std::size_t>(harness.width) * harness.height * 3, 0);
        // Rows are packed without padding, as the buffer is sized: at width 401 a row is 1203
        // bytes, which the default alignment of 4 would stretch to 1204 and so write past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, harness.width, harness.height, GL_RGB, GL_UNSIGNED_BYTE, harness.pixels.data());
    }
    CanvasHarness& harness;
};

} // namespace

CanvasHarness::CanvasHarness(int w, int h) : width(w), height(h)
{
    frame = new wxFrame(nullptr, wxID_ANY, "canvas test");
    view = new GLView(frame);
    frame->SetClientSize(w, h);
    view->SetAttentionProbe([] { return true; });
    // This source and the controller below hold the harness's address, so the harness must stay
    // where it was built.
    view->GetEngine()->SetDocumentSource([this] { return &doc; });
    controller = std::make_shared<ReadingController>(*this);
    view->GetEngine()->SetRenderController(controller);
    frame->Show();
    Resize(w, h);
}

void CanvasHarness::Resize(int w, int h)
{
    frame->SetClientSize(w, h);
    // The window system may answer late under load; a size that arrives
    // during a later check would count as a resize there.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        PumpUntilIdle();
        wxMilliSleep(5);
        PumpUntilIdle();
    } while (view->GetClientSize() != wxSize(w, h) && std::chrono::steady_clock::now() < limit);
    // Keeps the size really obtained, which differs from the one asked for if the time limit ran
    // out; the read-back buffer is sized from it.
    const wxSize size = view->GetClientSize();
    width = size.x;
    height = size.y;
}

CanvasHarness::~CanvasHarness()
{
    // Destroy only queues the frame for deletion. Handling events here lets it go while the
    // document and pixel buffer, which a late draw would use, still exist.
    frame->Destroy();
    PumpUntilIdle();
}

bool CanvasHarness::Paint()
{
    const int before = view->GetFrameCount();
    view->RequestRedraw();
    view->RefreshNow();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // RefreshNow may have drawn the frame already, and then the loop does not run.
    while (view->GetFrameCount() == before && std::chrono::steady_clock::now() < limit) {
        PumpUntilIdle();
        if (view->GetFrameCount() == before)
            wxMilliSleep(5);
    }
    return view->GetFrameCount() != before;
}

Rgb CanvasHarness::Pixel(int x, int y) const
{
    if (pixels.empty())
        return {};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Rows start at the bottom, as OpenGL returns them: at width 400, pixel (10, 2) starts at byte
    // (2 * 400 + 10) * 3 = 2430.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i] / 255.0, pixels[i + 1] / 255.0, pixels[i + 2] / 255.0};
}

Point CanvasHarness::Project(const Point& model)
{
    const Pointf w = view->GetEngine()->Project(Pointf(model));
    return Point(w.x, w.y, 0.0);
}

Rgb CanvasHarness::PixelAt(const Point& model)
{
    const Point w = Project(model);
    // The casts drop the fraction, and a point projected outside the canvas yields the colour of
    // the nearest edge pixel.
    return Pixel(static_cast<int>(w.x), static_cast<int>(w.y));
}

// Here y counts from the top, unlike in Pixel: at height 300, Pixel's row 10 is y 289 here.
void CanvasHarness::Mouse(wxEventType type, int x, int y, Buttons held)
{
    wxMouseEvent event(type);
    event.SetEventObject(view);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = held.left || type == wxEVT_LEFT_DOWN;
    event.m_rightDown = held.right || type == wxEVT_RIGHT_DOWN;
    event.m_shiftDown = held.shift;
    event.m_controlDown = held.control;
    view->ProcessWindowEvent(event);
}

void CanvasHarness::Wheel(int x, int y, int rotation)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(view);
    event.m_x = x;
    event.m_y = y;
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    view->ProcessWindowEvent(event);
}

void CanvasHarness::Key(wxEventType type, int code)
{
    wxKeyEvent event(type);
    event.SetEventObject(view);
    event.m_keyCode = code;
    view->ProcessWindowEvent(event);
}
