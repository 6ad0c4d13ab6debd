/*
 * Watches one window's raw X events through a GDK filter and reports first-button presses to a
 * callback. The filter goes in only on an X display; otherwise window_ stays null, which tells the
 * destructor there is nothing to undo. Read picks out the presses, and Saw scales and delivers
 * them. The query at the end stands apart and looks only at the connection's queue.
 */
#include "gui/DisplayPresses.h"

#include <utility>

#include <gtk/gtk.h>
#include <wx/window.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

Display* ServerOf(GdkDisplay* display)
{
    return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

}  // namespace

struct DisplayPresses::Filter {
    static GdkFilterReturn Read(GdkXEvent* xevent, GdkEvent*, gpointer self)
    {
        const auto* any = static_cast<const XEvent*>(static_cast<void*>(xevent));
        auto* watch = static_cast<DisplayPresses*>(self);
        // The toolkit fetched the input extension's data before any filter runs.
        if (any->type == GenericEvent && any->xcookie.extension == watch->inputExtension_ && any->xcookie.data &&
            any->xcookie.evtype == XI_ButtonPress) {
            const auto* press = static_cast<const XIDeviceEvent*>(any->xcookie.data);
            // Presses the server makes up from other input, such as touch, carry this flag and are
            // passed over.
            if (press->detail == 1 && !(press->flags & XIPointerEmulated))
                watch->Saw(press->event_x, press->event_y);
        } else if (any->type == ButtonPress && any->xbutton.button == Button1) {
            watch->Saw(any->xbutton.x, any->xbutton.y);
        }
        return GDK_FILTER_CONTINUE;
    }
};

DisplayPresses::DisplayPresses(wxWindow* top, std::function<void(double x, double y)> seen) : seen_(std::move(seen))
{
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    Display* server = window ? ServerOf(gdk_window_get_display(window)) : nullptr;
    if (!server)
        return;
    int event = 0, error = 0;
    if (!XQueryExtension(server, "XInputExtension", &inputExtension_, &event, &error))
        inputExtension_ = -1;
    // The reference keeps the GdkWindow valid until the destructor has removed the filter from it.
    window_ = g_object_ref(window);
    gdk_window_add_filter(window, &Filter::Read, this);
}

DisplayPresses::~DisplayPresses()
{
    if (!window_)
        return;
    // Must name the same function and data as the adding call, or the filter stays with a dangling
    // pointer.
    gdk_window_remove_filter(static_cast<GdkWindow*>(window_), &Filter::Read, this);
    g_object_unref(window_);
}

void DisplayPresses::Saw(double x, double y)
{
    if (!seen_)
        return;
    // The display counts in its pixels, the widgets in the window's scale.
    const int scale = window_ ? gdk_window_get_scale_factor(static_cast<GdkWindow*>(window_)) : 1;
    // At scale 2 a press at pixel (301, 80) is reported as (150.5, 40).
    seen_(x / scale, y / scale);
}

bool DisplayInputUnread()
{
    Display* server = ServerOf(gdk_display_get_default());
    // QueuedAlready counts what Xlib has already read, without flushing or reading the connection.
    return server && XEventsQueued(server, QueuedAlready) > 0;
}
