#pragma once
// The mouse's first button pressed or released at a point of the screen
// through the X server's test extension, on the program's own connection to
// the display: the server has taken it when this returns, before anything
// the program draws next, and the program meets it when it next handles
// input.

void PressOnTheServer(int x, int y, bool down);
