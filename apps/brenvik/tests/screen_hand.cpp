#include "screen_hand.h"

#include "server_press.h"

#include <algorithm>

#include <gdk/gdk.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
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

// Whether `top` is a top-level window on the screen now. The server is held
// meanwhile, so it stays so for the press: a request naming a window gone,
// or one unmapped, is an error that ends the program.
bool Viewable(Display* display, unsigned long top)
{
    if (top == 0)
        return false;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool listed = false;
    for (unsigned k = 0; k < count && !listed; ++k)
        listed = children[k] == top;
    if (children)
        XFree(children);
    XWindowAttributes attributes{};
    return listed && XGetWindowAttributes(display, top, &attributes) && attributes.map_state == IsViewable;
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

bool ScreenHand::ClickSeeingLive(const ScreenArea& area) { return PressSeeingLive(area, 0, Door::Click); }

bool ScreenHand::EscapeSeeingLive(const ScreenArea& area, unsigned long top)
{
    return PressSeeingLive(area, top, Door::Escape);
}

bool ScreenHand::CloseSeeingLive(const ScreenArea& area, unsigned long top)
{
    return PressSeeingLive(area, top, Door::CloseBox);
}

bool ScreenHand::PressSeeingLive(const ScreenArea& area, unsigned long top, Door door)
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
    switch (door) {
    case Door::Click:
        XTestFakeMotionEvent(display, -1, area.x + area.width / 2, area.y + area.height / 2, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        break;
    case Door::Escape:
        if (Viewable(display, top)) {
            XSetInputFocus(display, top, RevertToParent, CurrentTime);
            const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
            XTestFakeKeyEvent(display, escape, True, 0);
            XTestFakeKeyEvent(display, escape, False, 0);
        }
        break;
    case Door::CloseBox:
        if (Viewable(display, top))
            SendCloseBox(display, top);
        break;
    }
    XUngrabServer(display);
    XSync(display, False);
    return live;
}
