#pragma once
// The main window's menu bar as commands reach it: a command that changes the
// job kind or the model kind asks for the bar to be rebuilt, so each item's
// availability follows the new kinds. The main window installs its builder
// here; until then (and in headless runs) the request goes nowhere.
// GUI thread only.

#include <functional>

using MenuRebuilder = std::function<void()>;

// An empty builder removes the installed one.
void SetMenuRebuilder(MenuRebuilder builder);
void RebuildMenus();
