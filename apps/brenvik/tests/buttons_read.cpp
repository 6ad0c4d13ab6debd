#include "buttons_read.h"

#include <cstdio>
#include <string>
#include <utility>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

// A window of the toolkit's in words: its top-level's name at the server,
// whether it is gone or out of sight, and the widget it draws.
std::string Described(GdkWindow* window)
{
    if (!window)
        return "none";
    char text[160];
    if (gdk_window_is_destroyed(window)) {
        std::snprintf(text, sizeof text, "%p (destroyed)", static_cast<void*>(window));
        return text;
    }
    GdkWindow* top = gdk_window_get_toplevel(window);
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    std::snprintf(text, sizeof text, "%p in 0x%lx%s, a %s", static_cast<void*>(window),
                  top && !gdk_window_is_destroyed(top) ? gdk_x11_window_get_xid(top) : 0UL,
                  gdk_window_is_viewable(window) ? "" : " (not viewable)",
                  owner && G_IS_OBJECT(owner) ? G_OBJECT_TYPE_NAME(owner) : "window of no widget");
    return text;
}

// Which window, if any, holds the pointer in the toolkit's own books (a grab
// it asked for, or the one a press makes until its release), and which
// widget holds the toolkit's input: a press is routed to these, wherever it
// is made.
std::string HeldBy()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GdkWindow* grab = nullptr;
    gboolean owner = FALSE;
    std::string text = "; the toolkit's pointer grab: ";
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (pointer && gdk_device_grab_info_libgtk_only(display, pointer, &grab, &owner))
        text += Described(grab) + (owner ? " (owner events)" : "");
    else
        text += "none";
    GtkWidget* held = gtk_grab_get_current();
    G_GNUC_END_IGNORE_DEPRECATIONS
    text += "; input held by ";
    text += held ? G_OBJECT_TYPE_NAME(held) : "no widget";
    if (held && !gtk_widget_get_mapped(held))
        text += " (not mapped)";
    return text;
}

// Which widget holds the input of the window group of `window`'s widget, by
// a grab of the group or of the pointer alone: the toolkit sends a press
// elsewhere in the group to it, or nowhere.
std::string GroupHeldBy(GdkWindow* window)
{
    gpointer owner = nullptr;
    if (window && !gdk_window_is_destroyed(window))
        gdk_window_get_user_data(window, &owner);
    if (!owner || !GTK_IS_WIDGET(owner))
        return "; no widget there";
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(owner));
    GtkWindowGroup* group = GTK_IS_WINDOW(top) ? gtk_window_get_group(GTK_WINDOW(top)) : nullptr;
    if (!group)
        return "; no window group there";
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GtkWidget* held = gtk_window_group_get_current_grab(group);
    GtkWidget* device = pointer ? gtk_window_group_get_current_device_grab(group, pointer) : nullptr;
    std::string text = std::string("; its group's grab: ") + (held ? G_OBJECT_TYPE_NAME(held) : "none");
    if (held && !gtk_widget_get_mapped(held))
        text += " (not mapped)";
    text += std::string(", the pointer's: ") + (device ? G_OBJECT_TYPE_NAME(device) : "none");
    if (device && !gtk_widget_get_mapped(device))
        text += " (not mapped)";
    text += gtk_widget_is_sensitive(GTK_WIDGET(owner)) ? "" : "; the widget there is insensitive";
    return text;
}

}  // namespace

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
    if (line[0] && watch->note_) {
        ::Window xid = any->type == GenericEvent ? static_cast<const XIDeviceEvent*>(any->xcookie.data)->event
                                                 : any->xbutton.window;
        GdkWindow* there = gdk_x11_window_lookup_for_display(gdk_display_get_default(), xid);
        watch->note_(line + std::string("; the toolkit's window there: ") + Described(there) + HeldBy() +
                     GroupHeldBy(there));
    }
    return GDK_FILTER_CONTINUE;
}

std::string InputHeldBack()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return "no display";
    Display* server = gdk_x11_display_get_xdisplay(display);
    const int unread = XEventsQueued(server, QueuedAlready);
    const bool toolkit = gdk_events_pending();
    const bool loop = g_main_context_pending(nullptr);
    char text[200];
    std::snprintf(text, sizeof text, "input: %d event(s) read from the display and not yet taken by the toolkit, "
                  "toolkit %s, main loop %s", unread, toolkit ? "has input" : "has none",
                  loop ? "has work" : "has none");
    return text;
}
