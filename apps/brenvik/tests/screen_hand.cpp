#include "screen_hand.h"

#include <algorithm>

#include <gdk/gdk.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* Of(void* display) { return static_cast<Display*>(display); }

// The darkest grey of the area's pixels, 0 to 255.
int Darkest(XImage* image)
{
    int darkest = 255;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int r = static_cast<int>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const int g = static_cast<int>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const int b = static_cast<int>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            darkest = std::min(darkest, (r + g + b) / 3);
        }
    return darkest;
}

}  // namespace

ScreenHand::ScreenHand()
{
    GdkDisplay* program = gdk_display_get_default();
    const char* name = program ? gdk_display_get_name(program) : nullptr;
    display_ = XOpenDisplay(name);
}

ScreenHand::~ScreenHand()
{
    if (display_)
        XCloseDisplay(Of(display_));
}

bool ScreenHand::ClickSeeingLive(const ScreenArea& area)
{
    Display* display = Of(display_);
    if (!display || area.width <= 0 || area.height <= 0)
        return false;
    // A look past the screen's edge is an error that ends the program.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (area.x < 0 || area.y < 0 || area.x + area.width > screenWidth || area.y + area.height > screenHeight)
        return false;
    XGrabServer(display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    const bool live = image && image->red_mask && image->green_mask && image->blue_mask && Darkest(image) < 100;
    if (image)
        XDestroyImage(image);
    XTestFakeMotionEvent(display, -1, area.x + area.width / 2, area.y + area.height / 2, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XUngrabServer(display);
    XSync(display, False);
    return live;
}
