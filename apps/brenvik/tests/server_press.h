#pragma once
// A user's input at the screen through the X server's test extension, on
// the program's own connection to the display: the server has taken it when
// this returns, before anything the program draws next, and the program
// meets it when it next handles input.

class wxWindow;

// The mouse's first button pressed or released at a point of the screen.
void PressOnTheServer(int x, int y, bool down);
// Escape typed into the top-level window, which the user gave the focus.
void TypeEscapeOnTheServer(wxWindow* top);
// The top-level window's close box, as the window manager tells a program of
// it.
void CloseOnTheServer(wxWindow* top);
