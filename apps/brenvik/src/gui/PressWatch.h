#pragma once
// Presses of the mouse's first button on one control, seen by its top-level
// window before the control is: a press counts whether or not the control
// takes it (a disabled one takes none), when the window handles it. A window
// that takes a button away can so learn that the user pressed it while it
// was still drawn as live.

#include <functional>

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

    wxWindow* top_;
    wxWindow* control_;
    std::function<void()> pressed_;
    GtkGesture* gesture_ = nullptr;
};

// Blocks until the display has taken everything drawn so far: a user's
// input made before that is already on its way to the program, and input
// made after it was made on what is now on the screen.
void AwaitTheScreen();
