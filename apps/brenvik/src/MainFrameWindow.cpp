/*
 * Keeps one unowned window pointer in a function-local static, null until set.
 */
#include "MainFrameWindow.h"

namespace {
wxWindow*& Registered()
{
    static wxWindow* window = nullptr;
    return window;
}
}  // namespace

wxWindow* GetMainFrameWindow() { return Registered(); }

void SetMainFrameWindow(wxWindow* window) { Registered() = window; }
