#pragma once
// What the preferences change in the 3-D view: the program-zero marker's size
// and a redraw. The view installs its own switch and the main window its
// redraw; until they do (and in headless runs) both do nothing.

#include <functional>

struct ViewSwitchHooks {
    std::function<void(bool full)> setShowFullProgramZero;
    std::function<void()> refreshView;
};

// Empty members remove the corresponding hook. GUI thread only.
void SetViewSwitchHooks(ViewSwitchHooks hooks);
void SetShowFullProgramZeroInView(bool full);
void RefreshViewIfShown();
