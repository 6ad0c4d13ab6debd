#include "screen_hand.h"

#include "server_press.h"

#include <algorithm>
#include <cstdio>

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

struct Box {
    int left, top, right, bottom;
    bool Holds(const Box& other) const
    {
        return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
    }
    bool Meets(const Box& other) const
    {
        return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
    }
};

// Where the window is on the screen, border and all, and whether it is
// viewable there.
bool ViewableAt(Display* display, ::Window window, Box& box, bool inside)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const int border = inside ? attributes.border_width : 0;
    const int outer = inside ? 0 : 2 * attributes.border_width;
    box = {attributes.x + border, attributes.y + border, attributes.x + border + attributes.width + outer,
           attributes.y + border + attributes.height + outer};
    return true;
}

// Whether all of `area` shows the top-level window `top` now: it is viewable,
// holds the area, and no viewable window stacked above it covers any of it.
// The server is held meanwhile, so it stays so for the look and the press; a
// request naming a window gone is an error that ends the program, and the
// server's own list names none.
bool AreaInSight(Display* display, unsigned long top, const Box& area)
{
    if (top == 0)
        return false;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    // The list runs from the bottom of the stack to its top.
    bool found = false;
    bool inSight = false;
    for (unsigned k = 0; k < count; ++k) {
        Box box{};
        if (!found) {
            if (children[k] != top)
                continue;
            found = true;
            inSight = ViewableAt(display, top, box, true) && box.Holds(area);
            if (!inSight)
                break;
        } else if (ViewableAt(display, children[k], box, false) && box.Meets(area)) {
            inSight = false;
            break;
        }
    }
    if (children)
        XFree(children);
    return inSight;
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

void ScreenHand::NoteThePointer(unsigned long top)
{
    Display* display = Of(display_);
    // A client that holds the pointer gets the press wherever it is made.
    const int grab = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, 0, 0, CurrentTime);
    if (grab == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    ::Window root = 0, child = 0;
    int x = 0, y = 0, inX = 0, inY = 0;
    unsigned buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &inX, &inY, &buttons);
    char text[200];
    std::snprintf(text, sizeof text, "before the press the pointer was at %d,%d over window 0x%lx (pressed: 0x%lx), "
                  "buttons 0x%x, %s", x, y, child, top, buttons,
                  grab == GrabSuccess ? "no client held it" : "another client held it");
    seen_ = text;
}

PressMet ScreenHand::Click(const ScreenArea& area, unsigned long top) { return Press(area, top, Door::Click); }

PressMet ScreenHand::Escape(const ScreenArea& area, unsigned long top) { return Press(area, top, Door::Escape); }

PressMet ScreenHand::Close(const ScreenArea& area, unsigned long top) { return Press(area, top, Door::CloseBox); }

PressMet ScreenHand::Press(const ScreenArea& area, unsigned long top, Door door)
{
    seen_.clear();
    Display* display = Of(display_);
    if (!display || area.width <= 0 || area.height <= 0)
        return PressMet::Nothing;
    // A look past the screen's edge is an error that ends the program.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (area.x < 0 || area.y < 0 || area.x + area.width > screenWidth || area.y + area.height > screenHeight)
        return PressMet::Nothing;
    XGrabServer(display);
    if (!AreaInSight(display, top, {area.x, area.y, area.x + area.width, area.y + area.height})) {
        XUngrabServer(display);
        XSync(display, False);
        return PressMet::Nothing;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    const bool live = image && image->red_mask && image->green_mask && image->blue_mask && Darkest(image) < 100;
    if (image)
        XDestroyImage(image);
    NoteThePointer(top);
    switch (door) {
    case Door::Click:
        XTestFakeMotionEvent(display, -1, area.x + area.width / 2, area.y + area.height / 2, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        break;
    case Door::Escape: {
        // When the window goes the focus goes back to the pointer, as the
        // display started: the root window would keep it for the tests that
        // use the display after this one.
        XSetInputFocus(display, top, RevertToPointerRoot, CurrentTime);
        const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, escape, True, 0);
        XTestFakeKeyEvent(display, escape, False, 0);
        break;
    }
    case Door::CloseBox:
        SendCloseBox(display, top);
        break;
    }
    XUngrabServer(display);
    XSync(display, False);
    return live ? PressMet::Live : PressMet::Greyed;
}
