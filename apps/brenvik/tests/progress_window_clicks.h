#pragma once
// A user's clicks on the toolkit's real progress windows: finding the one
// shown, clicking its Cancel through the input simulator, and handling the
// input that caused as a progress window's update does.

#include <chrono>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

// Handles what the user's input caused, as a progress window's update does,
// until the condition holds; false when it never did.
inline bool HandleInputUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
        wxMilliSleep(5);
    }
    return true;
}

// The progress window of that title on the screen, or null.
inline wxGenericProgressDialog* ShownProgressDialog(const std::string& title)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window))
            if (dialog->IsShown() && !dialog->IsBeingDeleted() && dialog->GetTitle() == title)
                return dialog;
    return nullptr;
}

// A click on a shown progress window's Cancel button, through the input
// simulator as a user's; true once the window has taken it.
inline bool ClickCancel(wxGenericProgressDialog* dialog)
{
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    if (!cancel || !HandleInputUntil([&] { return cancel->IsShownOnScreen() && cancel->GetScreenRect().width > 0; }))
        return false;
    wxUIActionSimulator mouse;
    const wxRect area = cancel->GetScreenRect();
    mouse.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
    mouse.MouseClick();
    return HandleInputUntil([&] { return dialog->WasCancelled(); });
}
