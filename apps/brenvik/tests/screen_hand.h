#pragma once
// A user's hand at the screen that any one thread may move: a click at the
// middle of an area, on a connection to the display of its own, with what the
// screen showed there at the moment of the click. The server does nothing
// else between the look and the click, so the look is what the user saw when
// pressing; the program meets the click when it next handles input.

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenHand {
public:
    ScreenHand();
    ~ScreenHand();
    ScreenHand(const ScreenHand&) = delete;
    ScreenHand& operator=(const ScreenHand&) = delete;

    // Clicks the area's middle; true when the area then showed a button drawn
    // as one that takes a press (its label near black, where a disabled one's
    // is mid grey).
    bool ClickSeeingLive(const ScreenArea& area);

private:
    void* display_ = nullptr;
};
