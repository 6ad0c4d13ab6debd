#include "server_press.h"

// The X headers' macros (None, True, Bool, ...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>

void PressOnTheServer(int x, int y, bool down)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XSync(display, False);
}
