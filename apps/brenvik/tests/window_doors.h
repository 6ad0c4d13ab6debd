#pragma once
// The ways a user leaves a window: the window manager's close box, a menu
// bar's item, and keys typed into a window.

#include <string>

class wxFrame;
class wxTopLevelWindow;

// What the window manager sends when the user clicks a window's close box:
// a WM_DELETE_WINDOW message through the X server.
void SendWindowManagerClose(wxTopLevelWindow* window);
// Chooses the menu bar's item of that label (mnemonics ignored) as a click
// on it does, through the toolkit's menu item; false when there is none or
// it is disabled.
bool ChooseMenuItem(wxFrame* frame, const std::string& label);
// Raises the window, which takes the keyboard (there is no window manager to
// give it), and types the key with its modifiers (wxMOD_CONTROL, ...) through
// the input simulator. Returns at once: the keys are handled by the loop
// that runs next.
void TypeKeyInto(wxTopLevelWindow* window, int key, int modifiers = 0);
