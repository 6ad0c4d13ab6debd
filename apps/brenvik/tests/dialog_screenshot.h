#pragma once
// Pictures of dialogs kept beside the test program for people to look at; a
// screenshot asserts nothing.

#include <string>

class wxWindow;

// Waits until the window is on the screen, then writes screenshots/<name>.png.
void KeepDialogScreenshot(wxWindow* window, const std::string& name);
