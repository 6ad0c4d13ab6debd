#include "gui/PressWatch.h"

#include <chrono>
#include <utility>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

// How long input the toolkit holds back is waited for, at the most.
constexpr int kInputHeldAtMostMs = 500;

// Every emission of `name` on any widget passes the hook before any handler,
// the toolkit's own included, can stop it.
unsigned long HookEmissions(const char* name, GSignalEmissionHook hook, void* self)
{
    const guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET);
    return signal ? g_signal_add_emission_hook(signal, 0, hook, self, nullptr) : 0;
}

void Unhook(const char* name, unsigned long id)
{
    if (const guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET); signal && id)
        g_signal_remove_emission_hook(signal, id);
}

}  // namespace

struct PressWatch::Hooks {
    static gboolean OnEmission(GSignalInvocationHint*, guint count, const GValue* params, gpointer self)
    {
        auto* watch = static_cast<PressWatch*>(self);
        if (count >= 2 && G_VALUE_HOLDS_OBJECT(&params[0]) && G_VALUE_HOLDS_BOXED(&params[1]) &&
            watch->IsATry(g_value_get_object(&params[0]), g_value_get_boxed(&params[1])) && watch->pressed_)
            watch->pressed_();
        // Stays until the watch ends.
        return TRUE;
    }
};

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
    // The toolkit's own handlers refuse Escape and the close box once the
    // Cancel is gone, and may stop the emission there: the hooks see them
    // first.
    const GSignalEmissionHook hook = &Hooks::OnEmission;
    keyHook_ = HookEmissions("key-press-event", hook, this);
    closeHook_ = HookEmissions("delete-event", hook, this);
    read_ = std::make_unique<DisplayPresses>(top_, [this](double x, double y) { PressedAt(x, y); });
}

PressWatch::~PressWatch()
{
    read_.reset();
    Unhook("key-press-event", keyHook_);
    Unhook("delete-event", closeHook_);
    if (gesture_)
        g_object_unref(gesture_);
}

void PressWatch::Seen(GtkGesture* gesture, int, double x, double y, void* self)
{
    // Only watched: the press goes on to the control as if nothing had seen it.
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_DENIED);
    static_cast<PressWatch*>(self)->PressedAt(x, y);
}

void PressWatch::PressedAt(double x, double y)
{
    GtkWidget* top = top_->GetHandle();
    GtkWidget* control = control_->GetHandle();
    int cx = 0, cy = 0;
    if (!top || !control || !gtk_widget_get_mapped(control) ||
        !gtk_widget_translate_coordinates(top, control, static_cast<int>(x), static_cast<int>(y), &cx, &cy))
        return;
    if (cx >= 0 && cy >= 0 && cx < gtk_widget_get_allocated_width(control) &&
        cy < gtk_widget_get_allocated_height(control) && pressed_)
        pressed_();
}

bool PressWatch::IsATry(void* widget, const void* event) const
{
    GtkWidget* top = top_->GetHandle();
    if (widget != top || !event)
        return false;
    const auto* any = static_cast<const GdkEvent*>(event);
    if (any->type == GDK_DELETE)
        return true;
    if (any->type != GDK_KEY_PRESS)
        return false;
    const guint key = reinterpret_cast<const GdkEventKey*>(any)->keyval;
    if (key == GDK_KEY_Escape)
        return true;
    // The keys that press the button that has the focus.
    const bool activates = key == GDK_KEY_space || key == GDK_KEY_KP_Space || key == GDK_KEY_Return ||
                           key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
    return activates && GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == control_->GetHandle();
}

void AwaitTheScreen()
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_sync(display);
}

void HandleTheInputBeforeTheScreen()
{
    AwaitTheScreen();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop)
        return;
    // A frame takes a display's refresh or so; one drawn for a window that
    // went from the screen meanwhile may never end, and the wait with it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInputHeldAtMostMs);
    for (;;) {
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
        if (!DisplayInputUnread() || std::chrono::steady_clock::now() >= until)
            return;
        wxMilliSleep(1);
    }
}
