#pragma once
// A user's last tries at a progress window as its result goes in: a click on
// its Cancel, Escape and its close box, at the moment it is told the work is
// finishing, with the positions its bar was asked to show.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "progress_window_clicks.h"
#include "watched_progress_window.h"

// Lets a top-level window draw a frame at the size it last asked for: one
// told to grow for a longer text asks the display for the size and draws
// nothing until the display has given it, then lays itself out anew; the
// screen shows the old frame, its Cancel elsewhere, until then. The frame
// asked for here is drawn only after any such resize; only the toolkit's
// own events are handled meanwhile, a user's input kept for later.
inline void AwaitAFrameAtItsSize(wxWindow* top)
{
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    GdkWindow* window = widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
    GdkFrameClock* clock = window ? gdk_window_get_frame_clock(window) : nullptr;
    if (!clock || !wxEventLoopBase::GetActive())
        return;
    bool drawn = false;
    const gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* seen) { *seen = true; }),
                                               &drawn);
    gtk_widget_queue_draw(widget);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!drawn && std::chrono::steady_clock::now() < limit) {
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
        if (!drawn)
            wxMilliSleep(1);
    }
    g_signal_handler_disconnect(clock, id);
}

// Whether a button is drawn on the screen as one that takes a press: its
// label near black, where a disabled one's is mid grey. Read from the screen
// itself, as the user sees it, once its window has drawn itself at its size
// and everything drawn has reached the screen.
inline bool DrawnLive(wxWindow* button)
{
    AwaitAFrameAtItsSize(wxGetTopLevelParent(button));
    gdk_display_sync(gdk_display_get_default());
    const wxRect area = button->GetScreenRect();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width,
                                                 area.height);
    if (!shot)
        return false;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* data = gdk_pixbuf_get_pixels(shot);
    int darkest = 255;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            const guchar* p = data + y * stride + x * channels;
            darkest = std::min(darkest, (p[0] + p[1] + p[2]) / 3);
        }
    g_object_unref(shot);
    return darkest < 100;
}

// The pointer's moves that reached the program while the filter was installed.
class MovesSeen : public wxEventFilter {
public:
    MovesSeen() { wxEvtHandler::AddFilter(this); }
    ~MovesSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        moves += event.GetEventType() == wxEVT_MOTION;
        return Event_Skip;
    }
    int moves = 0;
};

// The windows of one command, watched: the positions each was asked to show,
// and, as the result is about to go in, what a user's click on Cancel and a
// press of Escape did to the window then on the screen.
struct FinishingSeen {
    std::vector<std::vector<int>> positions;
    int finishing = 0;
    bool cancelLive = true;
    // As drawn on the screen at that moment.
    bool cancelLooksLive = true;
    bool cancelTaken = false;
    bool inputArrived = false;
    std::wstring message;
};

// The watch of one window of an open or save: the positions of its bar, and,
// as the result is about to go in, a user's click on Cancel, Escape and the
// close box, after `before` has looked at what it wants to.
inline WatchedProgressWindow::Watch WatchFinishing(FinishingSeen& seen, std::function<void()> before = {})
{
    const std::size_t index = seen.positions.size();
    seen.positions.emplace_back();
    WatchedProgressWindow::Watch watch;
    watch.updated = [&seen, index](int position, const std::wstring&) { seen.positions[index].push_back(position); };
    watch.finishing = [&seen, before] {
        if (before)
            before();
        ++seen.finishing;
        wxGenericProgressDialog* dialog = LastShownProgressDialog();
        wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
        if (!cancel)
            return;
        seen.cancelLive = cancel->IsEnabled();
        seen.cancelLooksLive = DrawnLive(cancel);
        seen.message = dialog->GetMessage().ToStdWstring();
        // A click on the button, then a move away: input is handled in order,
        // so once the move has arrived, so has the click.
        MovesSeen input;
        wxUIActionSimulator user;
        const wxRect area = cancel->GetScreenRect();
        user.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
        user.MouseClick();
        user.MouseMove(area.GetLeft() - 20, area.GetTop() - 20);
        seen.inputArrived = HandleInputUntil([&] { return input.moves >= 2 || dialog->WasCancelled(); });
        // Escape, and the close box as the window manager sends it.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(escape);
        dialog->Close();
        HandleInputUntil([] { return true; });
        seen.cancelTaken = dialog->WasCancelled() || !dialog->IsShown();
    };
    return watch;
}

// What a user met as the result went in: the Cancel taken away and the
// window saying it is finishing, their click, Escape and close box handled and
// none of them taken, and every window's bar moving forward only.
inline void ExpectFinishedUnderTheWindow(const FinishingSeen& seen)
{
    EXPECT_FALSE(seen.cancelLive) << "Cancel offered while the result went in";
    EXPECT_FALSE(seen.cancelLooksLive) << "Cancel drawn as live while the result went in";
    EXPECT_EQ(seen.message, L"Finishing\u2026");
    EXPECT_TRUE(seen.inputArrived);
    EXPECT_FALSE(seen.cancelTaken) << "a Cancel taken that nothing would hear";
    for (std::size_t w = 0; w < seen.positions.size(); ++w)
        EXPECT_TRUE(std::is_sorted(seen.positions[w].begin(), seen.positions[w].end()))
            << "window " << w << " moved its bar back";
}
