#include "commands/HoleListSession.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "MainFrameWindow.h"
#include "commands/dlgHoles.h"

namespace {

constexpr int kPollMilliseconds = 30;
constexpr double kDiameterTolerance = 0.005;

HoleListRunner& InstalledHoleListRunner()
{
    static HoleListRunner runner;
    return runner;
}

bool MainWindowGone(wxWindow* main) { return main && (main->IsBeingDeleted() || !main->IsShown()); }

bool ShowHoleList(HoleListRequest& request)
{
    wxWindow* main = GetMainFrameWindow();
    dlgHoles dialog(main, dlgHoles::kDialogId, wxGetTranslation("Hole Locations"), wxDefaultPosition,
                    wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    dialog.diameterTolerance = kDiameterTolerance;
    dialog.topZ = request.topZ;
    dialog.displayMM = request.displayMM;
    dialog.holes = std::move(request.holes);
    const auto redraw = [&] {
        if (request.redraw)
            request.redraw(dialog.holes, dialog.selectedIndex);
    };
    redraw();
    dialog.ShowModal();
    bool abandoned = false;
    while (dialog.IsShown() && !dialog.IsEnded()) {
        if (MainWindowGone(main)) {
            dialog.Hide();
            abandoned = true;
            break;
        }
        wxTheApp->Yield(true);
        wxMilliSleep(kPollMilliseconds);
        if (dialog.changed) {
            redraw();
            dialog.changed = false;
        }
    }
    dialog.Hide();
    request.holes = std::move(dialog.holes);
    return !abandoned && dialog.GetReturnCode() == wxID_OK;
}

}  // namespace

void SetHoleListRunner(HoleListRunner runner) { InstalledHoleListRunner() = std::move(runner); }

bool RunHoleList(HoleListRequest& request)
{
    if (InstalledHoleListRunner())
        return InstalledHoleListRunner()(request);
    return ShowHoleList(request);
}
