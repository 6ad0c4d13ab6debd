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
