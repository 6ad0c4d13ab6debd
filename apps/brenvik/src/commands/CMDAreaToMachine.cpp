/*
 * Asks in a two-entry list which area the job machines, starting from the job's present setting,
 * and writes the answer back only on OK.
 */
#include "CMDAreaToMachine.h"

#include <wx/choicdlg.h>
#include <wx/intl.h>

#include "ViewSwitchHooks.h"
#include "gui/ListRoom.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"

bool CCMDAreaToMachine::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    CJob& job = *doc->GetJob();
    // The order matters: entry 0 means geometry only and entry 1 whole stock, in the preselection
    // and in the test after OK alike.
    const wxString choices[] = {wxGetTranslation("Machine Geometry Only"), wxGetTranslation("Machine Whole Stock")};
    wxSingleChoiceDialog dialog(nullptr, wxGetTranslation("Select the area to machine."), wxEmptyString, 2, choices);
    dialog.SetSize(200, 150);
    GiveDialogListsRoom(&dialog);
    dialog.Centre();
    dialog.SetSelection(job.GetMachineWholeStock() ? 1 : 0);
    if (dialog.ShowModal() == wxID_OK && dialog.GetSelection() >= 0) {
        // Confirming the same choice again applies it again: whole stock resets the margin.
        job.SetMachineWholeStock(dialog.GetSelection() == 1);
        RefreshViewIfShown();
    }
    return true;
}
