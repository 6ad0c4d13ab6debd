/*
 * Posts work to the window's event queue, at once or from a handler on the widget's map-event
 * signal. A heap-held structure carries the work to that handler, and the signal connection owns
 * it.
 */
#include "gui/CallAfterMapped.h"

#include <utility>

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

struct Waiting {
    wxTopLevelWindow* window;
    std::function<void()> work;
    gulong handler = 0;
};

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* waiting = static_cast<Waiting*>(data);
    // Window and work are taken out first, as the structure must not be touched after the
    // disconnect.
    wxTopLevelWindow* window = waiting->window;
    std::function<void()> work = std::move(waiting->work);
    // Disconnecting deletes what was waiting.
    g_signal_handler_disconnect(widget, waiting->handler);
    window->CallAfter(std::move(work));
    return FALSE;
}

}  // namespace

void CallAfterMapped(wxTopLevelWindow* window, std::function<void()> work)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    // A window already viewable may send no further map-event to wait for.
    if (!widget || (shown && gdk_window_is_viewable(shown))) {
        window->CallAfter(std::move(work));
        return;
    }
    auto* waiting = new Waiting{window, std::move(work)};
    // Dropped with the widget if the window goes before it was ever mapped.
    waiting->handler = g_signal_connect_data(widget, "map-event", G_CALLBACK(OnMapped), waiting,
                                             [](gpointer data, GClosure*) { delete static_cast<Waiting*>(data); },
                                             GConnectFlags(0));
}
