#pragma once
// A user's tries at one control of a top-level window, seen before the
// control or the window handles them: a press of the mouse's first button on
// the control, Escape, a key that activates the control while it has the
// focus, and the window's close box. Each counts whether or not the control
// or the window takes it (a disabled one takes none), when the window
// handles it; a press is counted too as the program reads it from the
// display, whichever widget the toolkit then hands it to, or none. A window
// that takes a button away can so learn that the user tried it while it was
// still drawn as live, by whichever door.

#include <functional>
#include <memory>

#include "gui/DisplayPresses.h"

class wxWindow;
typedef struct _GtkGesture GtkGesture;

class PressWatch {
public:
    // Both windows must outlive the watch.
    PressWatch(wxWindow* top, wxWindow* control, std::function<void()> pressed);
    ~PressWatch();
    PressWatch(const PressWatch&) = delete;
    PressWatch& operator=(const PressWatch&) = delete;

private:
    static void Seen(GtkGesture* gesture, int presses, double x, double y, void* self);
    // A press at a place of the top-level window, in its own coordinates.
    void PressedAt(double x, double y);
    // The key and close-box doors: true when the event, sent to `widget`, is
    // one of them.
    bool IsATry(void* widget, const void* event) const;
    struct Hooks;
    friend struct Hooks;

    wxWindow* top_;
    wxWindow* control_;
    std::function<void()> pressed_;
    GtkGesture* gesture_ = nullptr;
    unsigned long keyHook_ = 0;
    unsigned long closeHook_ = 0;
    std::unique_ptr<DisplayPresses> read_;
};

// Blocks until the display has taken everything drawn so far: a user's
// input made before that is already on its way to the program, and input
// made after it was made on what is now on the screen.
void AwaitTheScreen();

// AwaitTheScreen, then handles the windows' own events and the user's input
// until the toolkit has taken all the input the display sent before: a
// toolkit that holds input back while a frame is being drawn hands it on
// once the frame is done. Other events wait.
void HandleTheInputBeforeTheScreen();
