#include "OpenedModel.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/dimension.h"
#include "bv/json.h"

namespace {

Dimension RetractHeightForNewJob()
{
    Dimension retract;
    if (CBrenvik::GetPrefs().GetDimension("RetractHeight", retract))
        return retract;
    return Dimension::FromMM(GetDefaultRetractHeight());
}

}  // namespace

std::wstring AskForModelFile(const char* filter)
{
    wxFileDialog dialog(wxTheApp->GetTopWindow(), wxGetTranslation("Open"), wxEmptyString, wxEmptyString, filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return L"";
    return dialog.GetPath().ToStdWstring();
}

void InstallOpenedModel(CBrenvikDoc& doc, std::shared_ptr<CPolygonModel2> model, bool replace)
{
    std::shared_ptr<CBrenvikDoc> shared = doc.shared_from_this();
    NotifyFileLoaded();
    ReplaceGeometry(shared, model);
    if (replace)
        FitStockAndZeroUndoable(shared);
    else
        ResetJobForNewGeometry(shared, RetractHeightForNewJob());
    // Deferred, so the orient step queued below runs before the view is fitted.
    wxTheApp->CallAfter([] { GetController().QueueCommand("FitToWindow"); });
    json_value args;
    args["fileUnitsFixed"].SetBool(true);
    GetController().QueueCommand("orientgeometry", args);
}
