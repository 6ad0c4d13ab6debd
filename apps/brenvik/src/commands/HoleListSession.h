#pragma once
// How a command shows its hole list and waits for the user: the list is
// modeless, so the command keeps the application running and redraws its
// markers whenever the user changes a tick or the selected row. Tests answer
// in place of the window.

#include <functional>
#include <vector>

#include "camlib/Holes.h"

struct HoleListRequest {
    std::vector<hole> holes;  // in: the holes to list; out: with the user's ticks
    double topZ = 0;          // the height the depth column measures from
    bool displayMM = true;
    // Called with the holes and the selected row (-1 for none) before the list
    // shows and after every change the user makes.
    std::function<void(const std::vector<hole>&, int selectedIndex)> redraw;
};

// True when the user confirmed with OK; false for Cancel, Escape or a main
// window that is no longer shown.
using HoleListRunner = std::function<bool(HoleListRequest&)>;
// Empty: the real hole list.
void SetHoleListRunner(HoleListRunner runner);
bool RunHoleList(HoleListRequest& request);
