/*
 * Imitates a user's close, menu choice and key press, each at a different level: an X client
 * message, a direct activation of the GTK item, and simulated input. No function here runs the
 * event loop, so the close and the key take effect once the caller lets events run.
 */
#include "window_doors.h"

#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

// Last: the X headers define words such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

void SendWindowManagerClose(wxTopLevelWindow* window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->m_widget);
    // The widget has no GDK window until it is realized; nothing is sent then.
    if (!gdkWindow)
        return;
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = GDK_WINDOW_XID(gdkWindow);
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, which is this program.
    XSendEvent(display, message.xclient.window, False, NoEventMask, &message);
    // Xlib buffers requests, so without the flush the message could stay unsent.
    XFlush(display);
}

bool ChooseMenuItem(wxFrame* frame, const std::string& label)
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return false;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        // Menus still to search, used as a stack: a submenu waits until the rest of its parent has
        // been looked at, so an enabled match in the parent wins over one further down.
        std::vector<wxMenu*> menus{bar->GetMenu(m)};
        while (!menus.empty()) {
            wxMenu* menu = menus.back();
            menus.pop_back();
            for (wxMenuItem* item : menu->GetMenuItems()) {
                if (wxMenu* sub = item->GetSubMenu()) {
                    menus.push_back(sub);
                } else if (item->GetItemLabelText().utf8_string() == label && item->GetMenuItem() &&
                           item->IsEnabled()) {
                    gtk_menu_item_activate(GTK_MENU_ITEM(item->GetMenuItem()));
                    return true;
                }
            }
        }
    }
    return false;
}

void TypeKeyInto(wxTopLevelWindow* window, int key, int modifiers)
{
    window->Raise();
    // The focus request reaches the server before the simulator's keys,
    // which go through a connection of their own.
    gdk_display_flush(gdk_display_get_default());
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
}
