#pragma once
// A user's input at the screen through the X server's test extension, on
// the program's own connection to the display: the server has taken it when
// this returns, before anything the program draws next, and the program
// meets it when it next handles input.

class wxWindow;

// The X server's name of the top-level window, 0 while it has none; GUI
// thread only.
unsigned long ServerWindowOf(wxWindow* top);

// The mouse's first button pressed or released at a point of the screen.
void PressOnTheServer(int x, int y, bool down);
// Escape typed into the top-level window, which the user gave the focus.
void TypeEscapeOnTheServer(wxWindow* top);
// The top-level window's close box, as the window manager tells a program of
// it.
void CloseOnTheServer(wxWindow* top);
// The same message sent to the window of that name on a connection to the
// display (an Xlib Display), not flushed.
void SendCloseBox(void* connection, unsigned long window);
