#pragma once
// A real window holding an OpenGL canvas for the view's pixel tests: paint it
// once through a drawing function and read back what it drew.

#include <functional>
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "view/GLEngine.h"

class wxFrame;
class wxGLCanvas;
class wxGLContext;
class wxPaintEvent;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The background the canvas clears to.
inline bool IsWhite(const Rgb& c)
{
    return c.r > 0.95 && c.g > 0.95 && c.b > 0.95;
}

class ViewTestCanvas {
public:
    ViewTestCanvas(int width, int height);
    ~ViewTestCanvas();

    // Clears to white, runs the engine's frame, then draw (the context is
    // current), and keeps the pixels of the frame. False when no paint came.
    bool Paint(const std::function<void()>& draw);
    // x, y in pixels from the bottom left, clamped into the canvas.
    Rgb Pixel(int x, int y) const;
    // The pixel where the engine projects a model point.
    Rgb PixelAt(const Point& model);

    CGLEngine& Engine() { return *engine; }
    int Width() const { return width; }
    int Height() const { return height; }
    int DepthBits() const { return depthBits; }

private:
    void OnPaint();
    void OnPaintEvent(wxPaintEvent& event);

    int width;
    int height;
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;
    std::unique_ptr<CGLEngine> engine;
    std::function<void()> drawFunction;
    std::vector<unsigned char> pixels;
    bool painted = false;
    int depthBits = 0;
};
