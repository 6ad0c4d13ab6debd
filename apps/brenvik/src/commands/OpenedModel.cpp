#include "OpenedModel.h"

#include <wx/app.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "brenvik/BrenvikDoc.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "bv/json.h"


std::wstring AskForModelFile(const char* filter)
{
    return OpenFileDialog(wxString(filter).ToStdWstring());
}

void InstallOpenedModel(CBrenvikDoc& doc, std::shared_ptr<CPolygonModel2> model, bool replace,
                        const std::wstring& path, bool orient)
{
    std::shared_ptr<CBrenvikDoc> shared = doc.shared_from_this();
    NotifyFileLoaded();
    const BoundingBox before = ModelBoxWithoutSupports(doc);
    ReplaceGeometry(shared, model);
    if (replace)
        FitStockToReplacedModelUndoable(shared, before);
    else
        ResetJobForNewGeometry(shared, GetRetractHeight());
    FinishDocumentChange(path);
    // A model opened in place of the document starts it afresh.
    if (!replace)
        doc.MarkUnchanged();
    if (orient) {
        json_value args;
        args["fileUnitsFixed"].SetBool(true);
        GetController().QueueCommand("orientgeometry", args);
    }
    // After the orient step, so the view fits the part as it will stand.
    PostViewFit();
}
