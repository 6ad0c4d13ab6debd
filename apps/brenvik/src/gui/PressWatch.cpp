#include "gui/PressWatch.h"

#include <utility>

#include <gtk/gtk.h>
#include <wx/window.h>

PressWatch::PressWatch(wxWindow* top, wxWindow* control, std::function<void()> pressed)
    : top_(top), control_(control), pressed_(std::move(pressed))
{
    GtkWidget* widget = top_ ? top_->GetHandle() : nullptr;
    if (!widget || !control_ || !control_->GetHandle())
        return;
    gesture_ = gtk_gesture_multi_press_new(widget);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(gesture_), GDK_BUTTON_PRIMARY);
    // Before the control, which takes nothing while it is disabled.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(gesture_), GTK_PHASE_CAPTURE);
    g_signal_connect(gesture_, "pressed", G_CALLBACK(&PressWatch::Seen), this);
}

PressWatch::~PressWatch()
{
    if (gesture_)
        g_object_unref(gesture_);
}

void PressWatch::Seen(GtkGesture* gesture, int, double x, double y, void* self)
{
    // Only watched: the press goes on to the control as if nothing had seen it.
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_DENIED);
    auto* watch = static_cast<PressWatch*>(self);
    GtkWidget* top = watch->top_->GetHandle();
    GtkWidget* control = watch->control_->GetHandle();
    int cx = 0, cy = 0;
    if (!gtk_widget_translate_coordinates(top, control, static_cast<int>(x), static_cast<int>(y), &cx, &cy))
        return;
    if (cx >= 0 && cy >= 0 && cx < gtk_widget_get_allocated_width(control) &&
        cy < gtk_widget_get_allocated_height(control) && watch->pressed_)
        watch->pressed_();
}

void AwaitTheScreen()
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_sync(display);
}
