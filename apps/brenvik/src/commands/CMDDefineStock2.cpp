/*
 * Lets the user edit the stock block in a dialog, then replaces the job's stock through an undo
 * record. The dialog repeats until it is cancelled, left unchanged or gives a block that fits the
 * machine or is accepted anyway. Only an applied block reaches the rebuilding of supports and the
 * view refresh.
 */
#include "CMDDefineStock2.h"

#include <wx/busyinfo.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "StockUndo.h"
#include "StockValues.h"
#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Stock.h"
#include "../TrText.h"

bool CCMDDefineStock2::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    std::shared_ptr<CJob> job = doc->GetJob();
    // Handed over before the guard is made, so the command does not enter its own run for a
    // quick-flip job.
    if (job->IsQuickFlip()) {
        app->QueueCommand("QuickFlip");
        return true;
    }
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model)
        return false;
    if (model->IsEmpty()) {
        GetPlatform()->Warning(Tr("No file loaded"));
        return false;
    }
    const BoundingBox modelBox = model->GetBoundingBox(true);
    for (;;) {
        const std::shared_ptr<CStock> stock = job->GetStock();
        // Kept beside the edited copy, so that the comparison below is between dialog figures and
        // converting them to a box and back cannot pass for an edit.
        const StockValues shown = StockValuesFrom(modelBox, stock->GetBoundingBox(), app->GetDisplayMM());
        StockValues values = shown;
        // Unchanged figures leave the stock, its toolpaths and the supports as they are.
        if (!RunStockDialog(values) || SameBlock(values, shown))
            return true;
        const BoundingBox box = StockBoxFrom(values, modelBox);
        // No, which Enter gives: the dialog opens again on the unchanged stock.
        if (!app->GetCurrentMachine().FitsInTravel(box, 1) &&
            !GetPlatform()->YesNoDefaultNo(Tr("The stock is larger than your machine.  Continue?"), Tr("Warning")))
            continue;
        doc->PushUndo(SetStockKeepingJobUndoable(doc->shared_from_this(), stock->FromBox(box)));
        break;
    }
    // The stock is fetched from the job again, because the one read in the loop has been replaced.
    if (auto polygons = std::dynamic_pointer_cast<CPolygonModel2>(model); polygons && polygons->GetSupportCount() > 0) {
        wxBusyInfo busy(wxGetTranslation("Rebuilding Geometry Supports"));
        polygons->RebuildSupports(job->GetStock()->GetBoundingBox());
    }
    RefreshViewIfShown();
    return true;
}
