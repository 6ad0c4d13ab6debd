#pragma once
// Work that must wait until a top-level window is really on the screen.

#include <functional>

class wxTopLevelWindow;

// Runs the work from the event loop once the window is mapped: at the loop's
// next turn when it already is. Under a window manager the toolkit may map a
// newly shown window only some events later, once the manager has told it the
// size of its frame; a modal dialog opened before then comes up first, and the
// window, mapped after it, covers it.
void CallAfterMapped(wxTopLevelWindow* window, std::function<void()> work);
