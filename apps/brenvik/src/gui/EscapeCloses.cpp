#include "gui/EscapeCloses.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

namespace {

// The control that last had the keyboard in a command window.
struct LastFocus {
    GtkWidget* widget = nullptr;

    void Set(GtkWidget* now)
    {
        if (widget == now)
            return;
        if (widget)
            g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&widget));
        widget = now;
        if (widget)
            g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&widget));
    }
};

constexpr char kLastFocusKey[] = "brenvik-last-focus";

void ForgetLastFocus(gpointer data)
{
    auto* last = static_cast<LastFocus*>(data);
    last->Set(nullptr);
    delete last;
}

// A window losing its focus to nothing keeps the control that had it.
void RememberFocus(GtkWindow*, GtkWidget* widget, gpointer data)
{
    if (widget)
        static_cast<LastFocus*>(data)->Set(widget);
}

// A modal window (a progress display, a question) disables this one while it
// is up, and the toolkit takes the focus from the disabled control it was on,
// the button pressed for that modal window, without ever giving it back. With
// no control focused, keys reach none of the window's handlers: Escape
// included. Once the window is enabled again and its controls with it, the
// focus goes back where it was.
void GiveFocusBack(GtkWidget* window, GtkStateFlags previous, gpointer data)
{
    if (!(previous & GTK_STATE_FLAG_INSENSITIVE) || !gtk_widget_is_sensitive(window))
        return;
    auto* dialog = static_cast<wxDialog*>(data);
    dialog->CallAfter([dialog] {
        GtkWidget* widget = dialog->GetHandle();
        auto* last = static_cast<LastFocus*>(g_object_get_data(G_OBJECT(widget), kLastFocusKey));
        if (!last || !last->widget || gtk_window_get_focus(GTK_WINDOW(widget)) || !gtk_widget_is_sensitive(widget))
            return;
        if (gtk_widget_get_toplevel(last->widget) == widget && gtk_widget_is_sensitive(last->widget))
            gtk_widget_grab_focus(last->widget);
    });
}

}  // namespace

void MakeEscapeClose(wxDialog* dialog)
{
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) {
            event.Skip();
            return;
        }
        // A second Escape before the window is gone must not end it twice.
        if (!dialog->IsBeingDeleted())
            dialog->Close();
    });
    GtkWidget* window = dialog->GetHandle();
    if (!window || !GTK_IS_WINDOW(window))
        return;
    // The memory and the handlers go with the widget, which goes with the dialog.
    auto* last = new LastFocus;
    g_object_set_data_full(G_OBJECT(window), kLastFocusKey, last, ForgetLastFocus);
    last->Set(gtk_window_get_focus(GTK_WINDOW(window)));
    g_signal_connect(window, "set-focus", G_CALLBACK(RememberFocus), last);
    g_signal_connect(window, "state-flags-changed", G_CALLBACK(GiveFocusBack), dialog);
}
