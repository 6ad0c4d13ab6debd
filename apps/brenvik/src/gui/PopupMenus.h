#pragma once
// Shows a popup menu at the pointer and returns when it has closed; items run
// the handlers bound on the menu. A test installs a presenter that picks an
// item the way a user would, since the real menu holds its own event loop.

#include <functional>

class wxMenu;
class wxWindow;

void ShowPopupMenu(wxWindow& owner, wxMenu& menu);

// Null restores the real popup.
void SetPopupMenuPresenter(std::function<void(wxWindow& owner, wxMenu& menu)> presenter);
