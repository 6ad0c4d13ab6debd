#pragma once
// A user's hand at the screen that any one thread may move: a click at the
// middle of an area, Escape typed into a top-level window or its close box,
// on a connection to the display of its own, with what the screen showed in
// the area at the moment of the press. The server does nothing else between
// the look and the press, so the look is what the user saw when pressing;
// the program meets the press when it next handles input. A press is made
// only while the area is on its window and no other window covers any of it:
// a window gone, or going, between the program's note of the area and the
// press would otherwise take a click, or be looked at, in its place.

#include <string>

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// What a press met.
enum class PressMet {
    // No press was made: the window was not on the screen with the area in
    // sight.
    Nothing,
    // The area showed a button drawn as one that takes no press.
    Greyed,
    // The area showed a button drawn as one that takes a press (its label
    // near black, where a disabled one's is mid grey).
    Live,
};

class ScreenHand {
public:
    ScreenHand();
    ~ScreenHand();
    ScreenHand(const ScreenHand&) = delete;
    ScreenHand& operator=(const ScreenHand&) = delete;

    // `area` is on the top-level window `top` (ServerWindowOf).
    // Clicks the area's middle.
    PressMet Click(const ScreenArea& area, unsigned long top);
    // Gives `top` the keyboard and types Escape.
    PressMet Escape(const ScreenArea& area, unsigned long top);
    // The close box of `top`, as the window manager tells a program of it.
    PressMet Close(const ScreenArea& area, unsigned long top);

    // Where the pointer was before the last press, and whether a client held
    // it then, in words.
    const std::string& Seen() const { return seen_; }

private:
    enum class Door { Click, Escape, CloseBox };
    void NoteThePointer(unsigned long top);
    PressMet Press(const ScreenArea& area, unsigned long top, Door door);

    void* display_ = nullptr;
    std::string seen_;
};
