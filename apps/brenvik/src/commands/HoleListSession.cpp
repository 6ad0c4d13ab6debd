/*
 * Shows the hole list and keeps the application's events running until the list is closed.
 * RunHoleList hands the request to an installed runner, or else to ShowHoleList, which moves the
 * holes into the dialog, polls it and moves them back. While it polls, a raised changed flag on
 * the dialog leads to one redraw of the markers.
 */
#include "commands/HoleListSession.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "MainFrameWindow.h"
#include "commands/dlgHoles.h"

namespace {

constexpr int kPollMilliseconds = 30;
constexpr double kDiameterTolerance = 0.005;

HoleListRunner& InstalledHoleListRunner()
{
    // Built on first use, so a runner can be set whatever the order of static initialization.
    static HoleListRunner runner;
    return runner;
}

bool MainWindowGone(wxWindow* main) { return main->IsBeingDeleted() || !main->IsShown(); }

bool ShowHoleList(HoleListRequest& request)
{
    const wxWeakRef<wxWindow> main = GetMainFrameWindow();
    // Kept apart because the weak reference is null both when there was no main window and when it
    // has since been destroyed.
    const bool underMain = main != nullptr;
    // Made on the heap and watched: as the main window's child it is destroyed
    // with that window, which quitting may do inside the loop below.
    wxWeakRef<dlgHoles> dialog = new dlgHoles(main, dlgHoles::kDialogId, wxGetTranslation("Hole Locations"),
                                              wxDefaultPosition, wxSize(400, 300),
                                              wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    dialog->diameterTolerance = kDiameterTolerance;
    dialog->topZ = request.topZ;
    dialog->displayMM = request.displayMM;
    dialog->holes = std::move(request.holes);
    const auto redraw = [&] {
        if (request.redraw && dialog)
            request.redraw(dialog->holes, dialog->selectedIndex);
    };
    redraw();
    dialog->ShowModal();
    bool abandoned = false;
    while (dialog && dialog->IsShown() && !dialog->IsEnded()) {
        if (underMain && (!main || MainWindowGone(main))) {
            abandoned = true;
            break;
        }
        // With true, a nested call while a yield is already running returns quietly instead of
        // asserting. The events handled here may destroy the dialog, hence the new test of it
        // below.
        wxTheApp->Yield(true);
        wxMilliSleep(kPollMilliseconds);
        if (dialog && dialog->changed) {
            redraw();
            dialog->changed = false;
        }
    }
    if (!dialog)
        return false;
    dialog->Hide();
    // The holes come back on Cancel too, with the ticks the user made; just the return value tells
    // the two apart.
    request.holes = std::move(dialog->holes);
    const bool accepted = !abandoned && dialog->GetReturnCode() == wxID_OK;
    dialog->Destroy();
    return accepted;
}

}  // namespace

void SetHoleListRunner(HoleListRunner runner) { InstalledHoleListRunner() = std::move(runner); }

bool RunHoleList(HoleListRequest& request)
{
    if (InstalledHoleListRunner())
        return InstalledHoleListRunner()(request);
    return ShowHoleList(request);
}
