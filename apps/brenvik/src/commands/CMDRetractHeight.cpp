/*
 * Shows the job's retract height in the display unit, then stores the confirmed entry in the job,
 * in document units, and as a preference. Cancelling changes neither.
 */
#include "CMDRetractHeight.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "Preferences.h"
#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "camlib/GuiPlatform.h"
#include "dlgRetractHeight2.h"

bool CCMDRetractHeight::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const int unit = app->GetDisplayMM() ? Dimension::kMM : Dimension::kInch;
    CJob& job = *doc->GetJob();
    // A job that never had a model has no height yet; it writes G-code with the default.
    const double stored = job.GetRetractHeight();
    // A negative stored height stands for none: -1 gives the default, while 0 is kept as a real
    // height. The number is in document units until the next line converts it for display.
    Dimension height(doc->GetUnits(), stored < 0 ? GetDefaultRetractHeight(&job) : stored);
    height.ToUnit(unit);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model || model->IsEmpty()) {
        GetPlatform()->Warning(wxGetTranslation("No file loaded").ToStdWstring());
        return false;
    }
    auto* dialog = new CdlgRetractHeight2(GetMainFrame(), wxID_ANY, wxGetTranslation("Set Retract Height"),
                                          wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
    const bool confirmed = dialog->ShowForHeight(height) == wxID_OK;
    // Copied out before Destroy, after which the dialog must not be used.
    const Dimension entered = dialog->GetHeight();
    dialog->Destroy();
    if (!confirmed)
        return false;
    // Converted back from the entry's unit: 0.5 inch becomes 12.7 in a millimetre document.
    job.SetRetractHeight(entered.GetValue(doc->GetUnits()));
    GetPrefs().SetString("RetractHeight", entered.ToWString(-1, true));
    RefreshViewIfShown();
    return true;
}
