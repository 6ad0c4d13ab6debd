#pragma once
// The program's own reading of the display: the presses of the mouse's first
// button on a top-level window, seen as the program reads them and before the
// toolkit decides which widget, if any, gets them; and whether the display
// has sent input the toolkit has not read yet. On a display other than X
// nothing is seen and nothing is unread.

#include <functional>

class wxWindow;

class DisplayPresses {
public:
    // `seen` gets each press's place in `top`'s own coordinates, as the
    // toolkit's widgets count them. The window must outlive the object.
    DisplayPresses(wxWindow* top, std::function<void(double x, double y)> seen);
    ~DisplayPresses();
    DisplayPresses(const DisplayPresses&) = delete;
    DisplayPresses& operator=(const DisplayPresses&) = delete;

private:
    struct Filter;
    friend struct Filter;
    void Saw(double x, double y);

    std::function<void(double, double)> seen_;
    // The toolkit's window the presses come to (a GdkWindow), held while
    // watched.
    void* window_ = nullptr;
    // The input extension's code on this display; -1 without it.
    int inputExtension_ = -1;
};

// True while input the display sent lies read from the connection but not
// yet taken by the toolkit: it holds input back while a frame of one of the
// program's windows is being drawn, and a yield ends meanwhile without
// handing any of it on.
bool DisplayInputUnread();
