#pragma once
// The real view canvas in a frame, with its own document and a controller
// that keeps the pixels of every frame it draws, and mouse and key events
// made by hand and sent straight to the canvas.

#include <memory>
#include <vector>

#include <wx/event.h>

#include "brenvik/BrenvikDoc.h"
#include "bv/Point.h"
#include "view/GLView.h"
#include "view/RenderController.h"
#include "view_test_canvas.h"

class wxFrame;

// The buttons and modifier keys held during a mouse event.
struct MouseButtons {
    bool left = false, right = false, shift = false, control = false;
};

class CanvasHarness {
public:
    CanvasHarness(int width = 400, int height = 300);
    ~CanvasHarness();

    // Sets the canvas's client size and waits until the window system agrees.
    void Resize(int width, int height);
    // Paints one frame now; false when no frame was drawn.
    bool Paint();
    Rgb Pixel(int x, int y) const;
    // The pixel where the engine projects a model point.
    Rgb PixelAt(const Point& model);
    // Window pixels, y from the bottom, of a model point.
    Point Project(const Point& model);

    using Buttons = MouseButtons;
    void Mouse(wxEventType type, int x, int y, Buttons held = {});
    void Wheel(int x, int y, int rotation);
    void Key(wxEventType type, int code);

    GLView* view = nullptr;
    // The view's controller: the standard one, reading back each whole frame.
    std::shared_ptr<CRenderStandard> controller;
    // Slices drawn so far, of whole frames and of frames drawn a slice at a time.
    int slices = 0;
    wxFrame* frame = nullptr;
    CBrenvikDoc doc;
    std::vector<unsigned char> pixels;
    int width;
    int height;
};
