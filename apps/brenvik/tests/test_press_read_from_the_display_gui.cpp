// A click on a progress window's live Cancel is heard however the toolkit
// routes it once the program has read it from the display: another window's
// widget may hold the toolkit's input (as a window that went without letting
// it go would), and the toolkit then hands the press to that widget, or to
// none, never to the Cancel the user saw and clicked. And it is heard when
// the toolkit holds the input back a while, as it does while a frame is being
// drawn, and a yield would end before the press came out.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "ProgressWindow.h"
#include "dialog_driver.h"
#include "finishing_watch.h"
#include "last_frame_press.h"
#include "watched_progress_window.h"

namespace {

// Who holds the toolkit's input while the user clicks.
enum class Holder {
    // Nobody: the press reaches the Cancel.
    Nobody,
    // Another window's widget holds every input of its group.
    AnotherWindowsWidget,
    // Another window's widget holds the pointer alone, blocking the rest.
    AnotherWindowsWidgetThePointer,
    // The toolkit holds all input back: a frame of the progress window is
    // being drawn, and takes a while.
    AFrameBeingDrawn,
};

const char* HolderName(Holder holder)
{
    switch (holder) {
    case Holder::Nobody:
        return "nobody holds the input";
    case Holder::AnotherWindowsWidget:
        return "another window's widget holds the input";
    case Holder::AnotherWindowsWidgetThePointer:
        return "another window's widget holds the pointer";
    case Holder::AFrameBeingDrawn:
        return "a frame of the window is being drawn";
    }
    return "?";
}

// How long a frame being drawn holds the input back.
constexpr guint kFrameMs = 100;

// A window of its own, away from the progress window, whose button takes the
// toolkit's input as `holder` says while the object lives; or the progress
// window's own frame begun, which ends a while later, as the display's
// refresh or a slow machine may make it.
class HeldElsewhere {
public:
    HeldElsewhere(Holder holder, wxWindow* progress) : holder(holder)
    {
        if (holder == Holder::Nobody)
            return;
        if (holder == Holder::AFrameBeingDrawn) {
            drawn = gtk_widget_get_window(progress->GetHandle());
            // A frame begins by holding back the input that comes after it,
            // and holds it until the frame is drawn, which waits here.
            g_signal_emit_by_name(gdk_window_get_frame_clock(drawn), "flush-events");
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_window_freeze_toplevel_updates_libgtk_only(drawn);
            G_GNUC_END_IGNORE_DEPRECATIONS
            frameEnd = g_timeout_add(kFrameMs, &HeldElsewhere::FrameDrawn, this);
            return;
        }
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        button = gtk_button_new_with_label("Elsewhere");
        gtk_container_add(GTK_CONTAINER(window), button);
        gtk_window_move(GTK_WINDOW(window), 0, 0);
        gtk_widget_show_all(window);
        pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        if (holder == Holder::AnotherWindowsWidget)
            gtk_grab_add(button);
        else
            gtk_device_grab_add(button, pointer, TRUE);
        g_signal_connect(button, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, int* count) {
                             ++*count;
                             return FALSE;
                         }),
                         &pressesTaken);
    }
    ~HeldElsewhere()
    {
        if (frameEnd) {
            g_source_remove(frameEnd);
            FrameDrawn(this);
        }
        if (!window)
            return;
        if (holder == Holder::AnotherWindowsWidget)
            gtk_grab_remove(button);
        else
            gtk_device_grab_remove(button, pointer);
        gtk_widget_destroy(window);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    // Presses the toolkit handed the other window's button.
    int pressesTaken = 0;

private:
    static gboolean FrameDrawn(gpointer self)
    {
        auto* held = static_cast<HeldElsewhere*>(self);
        held->frameEnd = 0;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_thaw_toplevel_updates_libgtk_only(held->drawn);
        G_GNUC_END_IGNORE_DEPRECATIONS
        return G_SOURCE_REMOVE;
    }

    Holder holder;
    GdkWindow* drawn = nullptr;
    guint frameEnd = 0;
    GtkWidget* window = nullptr;
    GtkWidget* button = nullptr;
    GdkDevice* pointer = nullptr;
};

TEST(PressReadFromTheDisplayGui, AClickOnALiveCancelIsHeardWhereverTheToolkitSendsIt)
{
    for (const Holder holder : {Holder::Nobody, Holder::AnotherWindowsWidget, Holder::AnotherWindowsWidgetThePointer,
                                Holder::AFrameBeingDrawn}) {
        SCOPED_TRACE(HolderName(holder));
        std::unique_ptr<ProgressWindow> window = OpenToolkitProgressWindow(L"Working", L"Working", 100, {});
        ASSERT_TRUE(window->Update(40, L"Working"));
        wxGenericProgressDialog* dialog = LastShownProgressDialog();
        ASSERT_NE(dialog, nullptr);
        wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        // The user sees the Cancel live before clicking it.
        ASSERT_TRUE(DrawnLive(cancel));
        {
            HeldElsewhere held(holder, dialog);
            last_frame_press::TryTheCancel(dialog, cancel, LastFramePress::Click);
            EXPECT_FALSE(window->Finishing(L"Finishing")) << "the click on the live Cancel was not heard";
            if (holder == Holder::AnotherWindowsWidget)
                // The toolkit did send the press elsewhere: what is tried
                // here is the program's hearing of it.
                EXPECT_GT(held.pressesTaken, 0);
        }
        window.reset();
        PumpUntilIdleAndDeleted();
    }
}

}  // namespace
