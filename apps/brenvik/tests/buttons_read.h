#pragma once
// Each press and release of a mouse button the program reads from the
// display, told as it is read and before the toolkit makes anything of it:
// with the toolkit's own note of the buttons it hands widgets, a press that
// was read and never handed on is told apart from one that never reached
// the program. GUI thread only; the watch ends with the object.

#include <functional>
#include <string>

class ButtonsRead {
public:
    explicit ButtonsRead(std::function<void(const std::string&)> note);
    ~ButtonsRead();
    ButtonsRead(const ButtonsRead&) = delete;
    ButtonsRead& operator=(const ButtonsRead&) = delete;

private:
    struct Filter;
    friend struct Filter;
    std::function<void(const std::string&)> note_;
};

// What of the display's input the program holds back now, in words: the
// events the display sent that the toolkit has not yet read, whether the
// toolkit has input it would hand on, and whether its main loop has anything
// to run. GUI thread only.
std::string InputHeldBack();
