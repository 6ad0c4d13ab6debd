/*
 * Runs the drill selection through an installed runner if there is one, otherwise through the
 * modal dialog.
 */
#include "commands/DrillSelectionSession.h"

#include <wx/app.h>
#include <wx/intl.h>

#include "commands/dlgSelectDrills.h"

namespace {

DrillSelectionRunner& InstalledRunner()
{
    // Created on first use, so a runner can be installed at any point of start-up.
    static DrillSelectionRunner runner;
    return runner;
}

}  // namespace

void SetDrillSelectionRunner(DrillSelectionRunner runner) { InstalledRunner() = std::move(runner); }

bool RunDrillSelection(std::vector<drill_group>& groups, bool metric)
{
    if (InstalledRunner())
        return InstalledRunner()(groups, metric);
    dlgSelectDrills dialog(wxTheApp->GetTopWindow(), dlgSelectDrills::kDialogId, wxGetTranslation("Select Drills"),
                           wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.metric = metric;
    // The dialog gets the caller's own vector, not a copy.
    dialog.drills = &groups;
    return dialog.ShowModal() == wxID_OK;
}
