/*
 * Feeds input to the X server on GDK's connection to the default display, so that the program
 * later reads it back through its ordinary event queue. The press and key functions fake device
 * input through XTest, while the close box is a client message sent straight to the window. Each
 * of them ends in XSync, which returns once the server has dealt with the requests. SendCloseBox
 * takes its connection from the caller and leaves the flushing to it, as CloseOnTheServer shows.
 */
#include "server_press.h"

#include <gtk/gtk.h>
#include <wx/window.h>

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace {

Display* ProgramsDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

unsigned long ServerWindowOf(wxWindow* top)
{
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    return window ? gdk_x11_window_get_xid(window) : 0;
}

void PressOnTheServer(int x, int y, bool down)
{
    Display* display = ProgramsDisplay();
    // The pointer is moved first because a faked button event carries no position of its own.
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    // False keeps the events already waiting in the queue; True would throw them away, the press
    // just made among them.
    XSync(display, False);
}

void TypeEscapeOnTheServer(wxWindow* top)
{
    Display* display = ProgramsDisplay();
    if (const ::Window window = ServerWindowOf(top))
        // Back to the pointer, as the display started, when the window goes.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, 0);
    XTestFakeKeyEvent(display, escape, False, 0);
    XSync(display, False);
}

void SendCloseBox(void* connection, unsigned long window)
{
    Display* display = static_cast<Display*>(connection);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // With format 32 Xlib reads the data as longs, so l[0] holds the protocol's atom and l[1] the
    // time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
}

void CloseOnTheServer(wxWindow* top)
{
    const ::Window window = ServerWindowOf(top);
    if (!window)
        return;
    Display* display = ProgramsDisplay();
    SendCloseBox(display, window);
    XSync(display, False);
}
