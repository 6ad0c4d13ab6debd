#include "commands/CMDRemoveCaps.h"

#include <memory>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "commands/CommandView.h"

bool CCMDRemoveCaps::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const auto model = doc ? std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry()) : nullptr;
    if (!model)
        return false;
    bool removed = false;
    for (int i = 0; i < model->GetObjectCount();) {
        if (model->GetObject(i)->GetKind() == kPolygonCap) {
            model->RemoveObject(i);
            removed = true;
        } else {
            ++i;
        }
    }
    // Removing objects does not count as a change of the model by itself; the
    // view would go on showing the caps.
    if (removed) {
        model->Changed();
        NotifyGeometryChanged();
    }
    if (const auto job = doc->GetJob())
        job->InvalidateToolpaths();
    RedrawCommandView();
    return true;
}
