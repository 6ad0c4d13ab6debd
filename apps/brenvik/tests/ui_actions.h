#pragma once
// Driving real windows as a user does, through the toolkit's input simulator
// (XTest under the virtual display): clicks, keys and typed text, each followed
// by handling what they caused. Waits are on a condition with a generous limit
// that only fails a hung test.

#include <functional>
#include <string>

#include <wx/gdicmn.h>

class wxWindow;

// Handles events until the condition holds; false when it never did.
bool WaitFor(const std::function<bool()>& condition);
// Waits until the window is on the screen (mapped and laid out).
bool WaitUntilShown(wxWindow* window);
// Left click at a point of the window (its own coordinates; the centre by default).
void ClickWindow(wxWindow* window, wxPoint at = wxDefaultPosition);
// Clicks the window's own button of that label; false when it has none.
bool ClickButtonLabelled(wxWindow* window, const std::string& label);
// One key press with optional modifiers (wxMOD_CONTROL, ...).
void PressKey(int keycode, int modifiers = 0);
// Types the text key by key.
void TypeText(const std::string& text);
// Gives the window the keyboard focus and waits until it has it.
bool FocusWindow(wxWindow* window);
