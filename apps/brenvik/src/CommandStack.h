#pragma once
// Whether the program is on its way out, and whether a command's run is still
// on the stack. A command whose window keeps the event loop runs inside a
// handler of the main window (a menu, its idle time) or inside the toolkit's
// pass over its windows; that window may be destroyed only once the run has
// returned, never from a loop nested inside it. GUI thread only.

#include <functional>

// The main window is going: no command starts until it is gone.
void BeginProgramClosing();
void EndProgramClosing();
bool IsProgramClosing();

// Runs `then` once no command's run is on the stack: at once when none is.
void WhenNoCommandOnStack(std::function<void()> then);

// Marks a command's run as on the stack for the scope of the object.
class CommandOnStack {
public:
    CommandOnStack();
    ~CommandOnStack();
    CommandOnStack(const CommandOnStack&) = delete;
    CommandOnStack& operator=(const CommandOnStack&) = delete;
};
