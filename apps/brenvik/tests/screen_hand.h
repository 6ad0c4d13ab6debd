#pragma once
// A user's hand at the screen that any one thread may move: a click at the
// middle of an area, Escape typed into a top-level window or its close box,
// on a connection to the display of its own, with what the screen showed in
// the area at the moment of the press. The server does nothing else between
// the look and the press, so the look is what the user saw when pressing;
// the program meets the press when it next handles input.

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenHand {
public:
    ScreenHand();
    ~ScreenHand();
    ScreenHand(const ScreenHand&) = delete;
    ScreenHand& operator=(const ScreenHand&) = delete;

    // Each returns true when the area showed a button drawn as one that takes
    // a press (its label near black, where a disabled one's is mid grey).
    // Clicks the area's middle.
    bool ClickSeeingLive(const ScreenArea& area);
    // Gives the top-level window `top` (ServerWindowOf) the keyboard and
    // types Escape; nothing when the window is no longer on the screen.
    bool EscapeSeeingLive(const ScreenArea& area, unsigned long top);
    // The close box of `top`, as the window manager tells a program of it;
    // nothing when the window is gone.
    bool CloseSeeingLive(const ScreenArea& area, unsigned long top);

private:
    enum class Door { Click, Escape, CloseBox };
    bool PressSeeingLive(const ScreenArea& area, unsigned long top, Door door);

    void* display_ = nullptr;
};
