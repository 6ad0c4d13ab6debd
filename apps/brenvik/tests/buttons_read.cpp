#include "buttons_read.h"

#include <cstdio>
#include <utility>

#include <gdk/gdk.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

struct ButtonsRead::Filter {
    static GdkFilterReturn Read(GdkXEvent* xevent, GdkEvent*, gpointer self);
};

ButtonsRead::ButtonsRead(std::function<void(const std::string&)> note) : note_(std::move(note))
{
    gdk_window_add_filter(nullptr, &Filter::Read, this);
}

ButtonsRead::~ButtonsRead() { gdk_window_remove_filter(nullptr, &Filter::Read, this); }

GdkFilterReturn ButtonsRead::Filter::Read(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    const auto* any = static_cast<const XEvent*>(static_cast<void*>(xevent));
    const auto* watch = static_cast<const ButtonsRead*>(self);
    char line[160] = "";
    if (any->type == ButtonPress || any->type == ButtonRelease) {
        std::snprintf(line, sizeof line, "the program read a button's %s at %d,%d for window 0x%lx",
                      any->type == ButtonPress ? "press" : "release", any->xbutton.x_root, any->xbutton.y_root,
                      any->xbutton.window);
    } else if (any->type == GenericEvent && any->xcookie.data &&
               (any->xcookie.evtype == XI_ButtonPress || any->xcookie.evtype == XI_ButtonRelease)) {
        // The toolkit asks for the pointer's events through the input
        // extension; their data was fetched before any filter runs.
        const auto* device = static_cast<const XIDeviceEvent*>(any->xcookie.data);
        std::snprintf(line, sizeof line, "the program read a button's %s at %.0f,%.0f for window 0x%lx",
                      any->xcookie.evtype == XI_ButtonPress ? "press" : "release", device->root_x, device->root_y,
                      device->event);
    }
    if (line[0] && watch->note_)
        watch->note_(line);
    return GDK_FILTER_CONTINUE;
}
