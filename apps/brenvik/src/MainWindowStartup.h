#pragma once
// The program's main window coming up after the process is prepared, and what
// is kept when the program ends.

#include <wx/gdicmn.h>

class CMainFrame;

// Where the window goes: the saved place and size kept on the work area, the
// size at least 1024 x 800 and the corner at least 20 pixels in. The work
// area's own origin is not added.
wxRect PlaceMainWindow(const wxPoint& savedPos, const wxSize& savedSize, const wxSize& workArea);

// Loads the dialog layouts, makes and shows the main window with its tools,
// settings and menus, and schedules its first activation. GUI thread.
CMainFrame* BringUpMainWindow();

// Saves the settings, then the tool library; a failed save is reported.
// True when both were written.
bool SaveAtExit();
