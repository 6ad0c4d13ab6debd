/*
 * Lets the user place program zero relative to the stock. Run copies the stock box, the present
 * zero and the three axis anchors into a ProgramZeroValues, and the dialog edits that copy. Only
 * OK writes the point and the anchors back, after which the toolpaths are invalidated and the view
 * is refreshed.
 */
#include "CMDSetZero3a.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "ProgramZeroPlace.h"
#include "ProgramZeroPositions.h"
#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/Matrix.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "../TrText.h"

bool CCMDSetZero3a::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    const std::shared_ptr<CJob> job = doc->GetJob();
    // Tested before the guard and the model check, so a quick-flip job gets its message without
    // the command being marked as running.
    if (job->IsQuickFlip()) {
        // The user who came to look for the zeros is told where they are.
        const std::wstring places = ProgramZeroPlaces(*job);
        GetPlatform()->MessageBox(
            Tr("Program Zero cannot be changed for Quick Flip jobs.") + (places.empty() ? L"" : L"\n\n" + places),
            Tr("Warning"));
        return true;
    }
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model || model->IsEmpty()) {
        GetPlatform()->Warning(Tr("No file loaded"));
        return false;
    }
    ProgramZeroValues values;
    values.stock = job->GetStock()->GetBoundingBox(CoordFrame());
    values.zero = job->GetProgramZero();
    job->GetProgramZeroAnchors(values.anchors[0], values.anchors[1], values.anchors[2]);
    values.displayMM = app->GetDisplayMM();
    // Cancel leaves the job as it was: its anchors keep the zero following the stock.
    if (!RunProgramZeroDialog(values))
        return false;
    job->SetProgramZero(values.zero);
    const int* a = values.anchors;
    // One anchored axis is enough to hand over all three codes; when all three are kZeroExplicit,
    // only the point set above is passed on.
    if (a[0] != kZeroExplicit || a[1] != kZeroExplicit || a[2] != kZeroExplicit)
        job->SetProgramZeroAnchors(a[0], a[1], a[2]);
    job->InvalidateToolpaths();
    RefreshViewIfShown();
    return true;
}
