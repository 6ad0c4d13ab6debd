#pragma once
// A user's press of a progress window's Cancel on its last frames: after the
// work's last answer was read, while the screen still shows the Cancel live,
// at the moment the window is told to take it away. The press is made on the
// display's own connection and has reached the X server before anything the
// window draws next, yet the program meets it only when it handles input
// again: as a press made a few milliseconds after the last answer is. Every
// frame the windows draw is recorded with the state of their Cancel, so that
// a test can see that no frame offered the full bar with a Cancel.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/gauge.h>
#include <wx/progdlg.h>

#include "ProgressWindow.h"
#include "bv/str.h"
#include "finishing_watch.h"
#include "progress_window_clicks.h"
#include "server_press.h"

enum class LastFramePress {
    // No press: the frame the window ends on is looked at.
    NoPress,
    // A click, its button released before the window looks again.
    Click,
    // The button pressed and held until the window has taken Cancel away.
    HeldDown,
};

struct LastFrames {
    // A frame of a window, as its bar and Cancel stood once it was drawn.
    struct Frame {
        std::string title;
        // The bar's fill and its room, in pixels.
        double filled = 0;
        int width = 0;
        bool cancelLive = false;
    };
    std::vector<Frame> frames;
    int presses = 0;
    // The screen showed the Cancel live when it was pressed.
    bool pressedOnLive = false;
    // What the window answered when told to take the Cancel away.
    bool finishingAnswer = true;
    // The frame drawn as the Cancel was taken away.
    Frame finishing;
};

namespace last_frame_press {

inline wxGauge* BarOf(wxWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* gauge = dynamic_cast<wxGauge*>(child))
            return gauge;
    return nullptr;
}

inline LastFrames::Frame Drawn(const std::string& title, wxGenericProgressDialog* dialog)
{
    LastFrames::Frame frame;
    frame.title = title;
    if (!dialog)
        return frame;
    if (wxGauge* bar = BarOf(dialog); bar && bar->GetRange() > 0) {
        frame.width = bar->GetSize().x;
        frame.filled = static_cast<double>(bar->GetValue()) / bar->GetRange() * frame.width;
    }
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    frame.cancelLive = cancel && cancel->IsEnabled();
    return frame;
}

// The first mouse button at the middle of `button` (PressOnTheServer).
inline void PressOn(wxWindow* button, bool down)
{
    const wxRect area = button->GetScreenRect();
    PressOnTheServer(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2, down);
}

class WatchedWindow : public ProgressWindow {
public:
    WatchedWindow(std::unique_ptr<ProgressWindow> real, std::string title, bool pressHere, LastFramePress how,
           LastFrames& seen)
        : real(std::move(real)), title(std::move(title)), pressHere(pressHere), how(how), seen(seen),
          dialog(LastShownProgressDialog())
    {
    }
    bool Update(int position, const std::wstring& message) override
    {
        const bool going = real->Update(position, message);
        if (dialog && dialog->IsShown())
            seen.frames.push_back(Drawn(title, dialog));
        return going;
    }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override
    {
        wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
        const bool press = pressHere && how != LastFramePress::NoPress && seen.presses == 0 && cancel;
        if (press) {
            ++seen.presses;
            seen.pressedOnLive = cancel->IsEnabled() && DrawnLive(cancel);
            PressOn(cancel, true);
            if (how == LastFramePress::Click)
                PressOn(cancel, false);
        }
        const bool going = real->Finishing(message);
        if (pressHere) {
            seen.finishingAnswer = going;
            seen.finishing = Drawn(title, dialog);
        }
        if (press && how == LastFramePress::HeldDown) {
            PressOn(cancel, false);
            HandleInputUntil([] { return true; });
        }
        return going;
    }

private:
    std::unique_ptr<ProgressWindow> real;
    std::string title;
    bool pressHere;
    LastFramePress how;
    LastFrames& seen;
    wxGenericProgressDialog* dialog;
};

}  // namespace last_frame_press

// The toolkit's windows, every frame recorded; the window titled `title`
// (the `nth` of that title, from 0) is pressed on as `how` says when told to
// take its Cancel away. Install with SetProgressWindowFactory.
inline ProgressWindowFactory PressOnTheLastFrame(LastFrames& seen, std::string title, LastFramePress how, int nth = 0)
{
    auto titled = std::make_shared<int>(0);
    return [&seen, title = std::move(title), how, nth, titled](const std::wstring& shownTitle,
                                                               const std::wstring& message, int maximum,
                                                               ProgressWindowStyle style) {
        std::unique_ptr<ProgressWindow> real = OpenToolkitProgressWindow(shownTitle, message, maximum, style);
        const bool here = ToUtf8(shownTitle) == title && (*titled)++ == nth;
        return std::unique_ptr<ProgressWindow>(
            std::make_unique<last_frame_press::WatchedWindow>(std::move(real), ToUtf8(shownTitle), here, how, seen));
    };
}

// What the user met: the press made on a frame that showed the Cancel live,
// and heard; no frame with a live Cancel showed the bar full, nor within two
// pixels of it.
inline void ExpectThePressHeard(const LastFrames& seen)
{
    EXPECT_EQ(seen.presses, 1) << "the window was told to take its Cancel away";
    EXPECT_TRUE(seen.pressedOnLive) << "the screen showed the Cancel live when it was pressed";
    EXPECT_FALSE(seen.finishingAnswer) << "a press made on a live Cancel went unheard";
}

inline void ExpectNoFullBarWithACancel(const LastFrames& seen)
{
    for (const LastFrames::Frame& frame : seen.frames) {
        if (frame.cancelLive) {
            EXPECT_LE(frame.filled, frame.width - 2.0)
                << frame.title << ": a frame showed the bar full with its Cancel live";
        }
    }
}

// The frame drawn as the Cancel went, for a window that heard no press: the
// bar full and the Cancel greyed.
inline void ExpectTheEndDrawnGreyed(const LastFrames& seen)
{
    EXPECT_TRUE(seen.finishingAnswer);
    EXPECT_FALSE(seen.finishing.cancelLive);
    EXPECT_GE(seen.finishing.filled, seen.finishing.width - 1.0) << "the window's end is the full bar";
}
