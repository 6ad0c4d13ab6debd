#pragma once
// The main window as a parent for dialogs and progress displays. The main
// window registers itself once it exists; until then (and in headless runs)
// there is none and dialogs open without a parent. GUI thread only.

class wxWindow;

wxWindow* GetMainFrameWindow();
// Null removes it (the main window does so when it closes).
void SetMainFrameWindow(wxWindow* window);
