#include "view_test_canvas.h"

#include <algorithm>
#include <chrono>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "app_test_support.h"

ViewTestCanvas::ViewTestCanvas(int w, int h) : width(w), height(h)
{
    frame = new wxFrame(nullptr, wxID_ANY, "view test");
    // The default pixel format under Xvfb with Mesa has no depth buffer.
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(w, h));
    context = std::make_unique<wxGLContext>(canvas);
    frame->SetClientSize(w, h);
    canvas->Bind(wxEVT_PAINT, &ViewTestCanvas::OnPaintEvent, this);
    engine = std::make_unique<CGLEngine>();
    engine->SetDocumentSource([] { return nullptr; });
    engine->InitLights();
    frame->Show();
    PumpUntilIdle();
}

ViewTestCanvas::~ViewTestCanvas()
{
    // A paint still queued must not reach a canvas whose context is gone.
    canvas->Unbind(wxEVT_PAINT, &ViewTestCanvas::OnPaintEvent, this);
    engine.reset();
    context.reset();
    frame->Destroy();
    PumpUntilIdle();
}

void ViewTestCanvas::OnPaintEvent(wxPaintEvent&)
{
    OnPaint();
}

void ViewTestCanvas::OnPaint()
{
    wxPaintDC dc(canvas);
    // One frame per Paint: a second paint event the toolkit sends in the same
    // wait (a late expose on a loaded display) would run the draw again.
    if (painted)
        return;
    canvas->SetCurrent(*context);
    const wxSize size = canvas->GetClientSize();
    width = size.x;
    height = size.y;
    engine->Resize(width, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine->Draw();
    if (drawFunction)
        drawFunction();
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glFinish();
    pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    canvas->SwapBuffers();
    painted = true;
}

bool ViewTestCanvas::Paint(const std::function<void()>& draw)
{
    drawFunction = draw;
    painted = false;
    canvas->Refresh(false);
    canvas->Update();
    // Waits on the paint itself; the time limit only ends a hung test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!painted && std::chrono::steady_clock::now() < limit) {
        PumpUntilIdle();
        if (!painted)
            wxMilliSleep(5);
    }
    drawFunction = nullptr;
    return painted;
}

Rgb ViewTestCanvas::Pixel(int x, int y) const
{
    if (pixels.empty())
        return {};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i] / 255.0, pixels[i + 1] / 255.0, pixels[i + 2] / 255.0};
}

Rgb ViewTestCanvas::PixelAt(const Point& model)
{
    const Pointf w = engine->Project(Pointf(model));
    return Pixel(static_cast<int>(w.x), static_cast<int>(w.y));
}
