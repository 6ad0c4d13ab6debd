/*
 * Lets the user edit the job's maximum depth and keeps that depth tied to the stock. Run fills a
 * MaxDepthValues from the job, shows the dialog and writes back only a changed depth, which also
 * invalidates the toolpaths. OnStockChanged works without a dialog and overwrites the depth,
 * including one the user entered earlier.
 */
#include "CMDSetMaxDepth.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "MaxDepthValues.h"
#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/Matrix.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"

bool CCMDSetMaxDepth::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model)
        return false;
    if (model->IsEmpty()) {
        GetPlatform()->Warning(wxGetTranslation("No file loaded").ToStdWstring());
        return false;
    }
    const std::shared_ptr<CJob> job = doc->GetJob();
    MaxDepthValues values;
    values.displayMM = app->GetDisplayMM();
    // A job without a stock still gets the dialog, with the box left at its default.
    if (const std::shared_ptr<CStock> stock = job->GetStock())
        values.stock = stock->GetBoundingBox(CoordFrame());
    values.depth = job->GetMaxDepth();
    // Cancel, or OK on the depth as it was, leaves the toolpaths alone.
    if (RunMaxDepthDialog(values) && values.depth != job->GetMaxDepth()) {
        job->SetMaxDepth(values.depth);
        job->InvalidateToolpaths();
        RefreshViewIfShown();
    }
    return true;
}

void CCMDSetMaxDepth::OnStockChanged(std::shared_ptr<CStock> stock)
{
    CBrenvikDoc* doc = CBrenvik::GetInstance().GetDoc();
    if (!stock || !doc || !doc->GetJob())
        return;
    // A stock reaching from z -20 to z 5 gives a depth of 25.
    doc->GetJob()->SetMaxDepth(stock->GetBoundingBox(CoordFrame()).GetSize().z);
}
