#pragma once
// What the 3-D view shows, read back from OpenGL while a frame is drawn (the
// screen's own copy of a window is not refreshed reliably under the virtual
// display).

#include <wx/image.h>

class GLView;

// Draws one frame of the view with the standard content and returns it, top row first.
// The view keeps a standard render controller afterwards.
wxImage ReadViewPixels(GLView* view);
// Near white on every channel (the view's background).
bool IsWhite(const wxImage& image, int x, int y);
// The model's gold, lit or in shade.
bool IsGold(const wxImage& image, int x, int y);
