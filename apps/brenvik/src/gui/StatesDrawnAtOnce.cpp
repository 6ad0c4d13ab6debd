#include "gui/StatesDrawnAtOnce.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

GtkCssProvider* NoFadeStyle()
{
    // Made once and kept: every marked widget shares it.
    static GtkCssProvider* style = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, "* { transition: none; }", -1, nullptr);
        return made;
    }();
    return style;
}

// A widget's style applies to itself only; its label and the rest inside are
// marked one by one.
void MarkWidgetAndInside(GtkWidget* widget)
{
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(NoFadeStyle()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { MarkWidgetAndInside(child); },
                             nullptr);
}

}  // namespace

void DrawStatesAtOnce(wxWindow* window)
{
    if (window == nullptr)
        return;
    if (GtkWidget* widget = window->GetHandle())
        MarkWidgetAndInside(widget);
}
