/*
 * Sends simulated mouse and key input and gives the event loop time to handle it. The input
 * functions send first and then call Settle, which runs events for a short fixed time; waits for a
 * known state go through WaitFor, which polls a condition.
 */
#include "ui_actions.h"

#include <chrono>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "app_test_support.h"

bool WaitFor(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the clock, so one that already holds returns true without
    // handling an event.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

bool WaitUntilShown(wxWindow* window)
{
    return WaitFor([window] { return window->IsShownOnScreen() && window->GetScreenRect().GetWidth() > 0; });
}

namespace {

// Lets the X server deliver what the simulator sent, and the toolkit handle it.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

}  // namespace

void ClickWindow(wxWindow* window, wxPoint at)
{
    // The default position stands for the centre: a client area of 200 by 80 gives (100, 40).
    if (at == wxDefaultPosition) {
        const wxSize size = window->GetClientSize();
        at = wxPoint(size.x / 2, size.y / 2);
    }
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    Settle();
    sim.MouseClick();
    Settle();
}

bool ClickButtonLabelled(wxWindow* window, const std::string& label)
{
    // Looks at direct children alone, so a button inside a nested panel is not found; the first
    // match wins.
    for (wxWindow* child : window->GetChildren())
        if (dynamic_cast<wxButton*>(child) && child->GetLabel() == wxString::FromUTF8(label)) {
            ClickWindow(child);
            return true;
        }
    return false;
}

void PressKey(int keycode, int modifiers)
{
    wxUIActionSimulator sim;
    sim.Char(keycode, modifiers);
    Settle();
}

void TypeText(const std::string& text)
{
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    Settle();
}

bool FocusWindow(wxWindow* window)
{
    window->SetFocus();
    return WaitFor([window] { return window->HasFocus(); });
}
