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
#include <functional>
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
    // Escape typed into the window.
    Escape,
    // The window's close box.
    CloseBox,
};

// Every way a user can try the Cancel of a progress window.
inline constexpr LastFramePress kEveryPress[] = {LastFramePress::Click, LastFramePress::HeldDown,
                                                 LastFramePress::Escape, LastFramePress::CloseBox};

inline const char* PressName(LastFramePress how)
{
    switch (how) {
    case LastFramePress::NoPress:
        return "no press";
    case LastFramePress::Click:
        return "clicked";
    case LastFramePress::HeldDown:
        return "held down";
    case LastFramePress::Escape:
        return "Escape";
    case LastFramePress::CloseBox:
        return "close box";
    }
    return "?";
}

// When the window is pressed on: as it is told to take its Cancel away (its
// work's end, or its hand-over to the next window of the same work), or as
// it goes from the screen.
enum class PressMoment { AsCancelGoes, AsWindowGoes };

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

// The user's try at the window's Cancel, as `how` says; a held button stays
// down until Release.
inline void TryTheCancel(wxWindow* dialog, wxWindow* cancel, LastFramePress how)
{
    switch (how) {
    case LastFramePress::NoPress:
        return;
    case LastFramePress::Click:
        PressOn(cancel, true);
        PressOn(cancel, false);
        return;
    case LastFramePress::HeldDown:
        PressOn(cancel, true);
        return;
    case LastFramePress::Escape:
        TypeEscapeOnTheServer(dialog);
        return;
    case LastFramePress::CloseBox:
        CloseOnTheServer(dialog);
        return;
    }
}

inline void Release(wxWindow* cancel, LastFramePress how)
{
    if (how == LastFramePress::HeldDown) {
        PressOn(cancel, false);
        HandleInputUntil([] { return true; });
    }
}

class WatchedWindow : public ProgressWindow {
public:
    WatchedWindow(std::unique_ptr<ProgressWindow> real, std::string title, bool pressHere, LastFramePress how,
                  PressMoment moment, LastFrames& seen)
        : real(std::move(real)), title(std::move(title)), pressHere(pressHere), how(how), moment(moment),
          seen(seen), dialog(LastShownProgressDialog())
    {
    }
    ~WatchedWindow() override
    {
        if (moment == PressMoment::AsWindowGoes)
            TryNow();
        wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
        const wxRect area = cancel ? cancel->GetScreenRect() : wxRect();
        real.reset();
        if (tried && how == LastFramePress::HeldDown)
            PressOnTheServer(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2, false);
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
        return TakeAway([&] { return real->Finishing(message); });
    }
    bool HandOver() override
    {
        return TakeAway([&] { return real->HandOver(); });
    }

private:
    // The press, made once, on the window's Cancel as it shows now.
    void TryNow()
    {
        wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
        if (!pressHere || how == LastFramePress::NoPress || seen.presses > 0 || !cancel)
            return;
        ++seen.presses;
        seen.pressedOnLive = cancel->IsEnabled() && DrawnLive(cancel);
        TryTheCancel(dialog, cancel, how);
        tried = true;
    }
    template <class Call>
    bool TakeAway(Call call)
    {
        if (moment == PressMoment::AsCancelGoes)
            TryNow();
        const bool going = call();
        if (pressHere && moment == PressMoment::AsCancelGoes) {
            seen.finishingAnswer = going;
            seen.finishing = Drawn(title, dialog);
        }
        if (tried && moment == PressMoment::AsCancelGoes) {
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                Release(cancel, how);
            tried = false;
        }
        return going;
    }

    std::unique_ptr<ProgressWindow> real;
    std::string title;
    bool pressHere;
    LastFramePress how;
    PressMoment moment;
    LastFrames& seen;
    wxGenericProgressDialog* dialog;
    bool tried = false;
};

}  // namespace last_frame_press

// The toolkit's windows, every frame recorded; the window titled `title`
// (the `nth` of that title, from 0) is pressed on as `how` says when told to
// take its Cancel away. Install with SetProgressWindowFactory.
inline ProgressWindowFactory PressOnTheLastFrame(LastFrames& seen, std::string title, LastFramePress how, int nth = 0,
                                                 PressMoment moment = PressMoment::AsCancelGoes)
{
    auto titled = std::make_shared<int>(0);
    return [&seen, title = std::move(title), how, nth, moment, titled](const std::wstring& shownTitle,
                                                                       const std::wstring& message, int maximum,
                                                                       ProgressWindowStyle style) {
        std::unique_ptr<ProgressWindow> real = OpenToolkitProgressWindow(shownTitle, message, maximum, style);
        const bool here = ToUtf8(shownTitle) == title && (*titled)++ == nth;
        return std::unique_ptr<ProgressWindow>(std::make_unique<last_frame_press::WatchedWindow>(
            std::move(real), ToUtf8(shownTitle), here, how, moment, seen));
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

// Runs `run` with the window titled `title` (the `nth` of that title) pressed
// on its last live frame as `how` says: the press was made on a live Cancel
// and heard, and no frame offered the full bar with a live Cancel.
inline void ExpectAPressOnTheLastLiveFrameHeard(const std::string& title, LastFramePress how,
                                                const std::function<void()>& run, int nth = 0)
{
    LastFrames seen;
    SetProgressWindowFactory(PressOnTheLastFrame(seen, title, how, nth));
    run();
    SetProgressWindowFactory(nullptr);
    ExpectThePressHeard(seen);
    ExpectNoFullBarWithACancel(seen);
}

// Runs `run` unpressed: the window titled `title` ends on its full bar with
// its Cancel greyed, and no frame before offered the full bar with a live
// Cancel.
inline void ExpectTheUnpressedEndGreyed(const std::string& title, const std::function<void()>& run)
{
    LastFrames seen;
    SetProgressWindowFactory(PressOnTheLastFrame(seen, title, LastFramePress::NoPress));
    run();
    SetProgressWindowFactory(nullptr);
    ExpectTheEndDrawnGreyed(seen);
    ExpectNoFullBarWithACancel(seen);
}
