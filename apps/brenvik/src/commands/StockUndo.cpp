/*
 * Applies a new stock and builds one undo record that restores the old stock together with the
 * job's maximum depth and program zero. The job's placement is captured before the stock is
 * applied, since afterwards the depth may already have changed. That snapshot travels by value
 * inside the undo function, so later edits to the job cannot alter it.
 */
#include "StockUndo.h"

#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "bv/Point.h"

namespace {

struct JobPlacement {
    double maxDepth = 0;
    Point zero;
    int anchors[3] = {0, 0, 0};
};

JobPlacement PlacementOf(const CJob& job)
{
    JobPlacement placement;
    placement.maxDepth = job.GetMaxDepth();
    placement.zero = job.GetProgramZero();
    job.GetProgramZeroAnchors(placement.anchors[0], placement.anchors[1], placement.anchors[2]);
    return placement;
}

// Compares exactly, without a tolerance. The depth is left out because the undo function sets it
// back in any case.
bool SamePlacement(const JobPlacement& a, const JobPlacement& b)
{
    return a.zero.x == b.zero.x && a.zero.y == b.zero.y && a.zero.z == b.zero.z && a.anchors[0] == b.anchors[0] &&
           a.anchors[1] == b.anchors[1] && a.anchors[2] == b.anchors[2];
}

}  // namespace

std::shared_ptr<undo::bvUndo> SetStockKeepingJobUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                         std::shared_ptr<CStock> stock)
{
    if (!doc)
        return nullptr;
    // Has to come before SetStockUndoable, which applies the new stock and with it changes the
    // depth.
    const JobPlacement before = PlacementOf(*doc->GetJob());
    std::shared_ptr<undo::bvUndo> stockRecord = SetStockUndoable(doc, std::move(stock));
    const std::wstring name = wxGetTranslation("SetStock").ToStdWstring();
    // A weak reference keeps the undo record from holding the document alive; once the document is
    // gone, the undo function returns false.
    std::weak_ptr<CBrenvikDoc> weak = doc;
    auto placementRecord = bvUndoFunction::Create(name, [weak, before] {
        const std::shared_ptr<CBrenvikDoc> d = weak.lock();
        if (!d)
            return false;
        CJob& job = *d->GetJob();
        job.SetMaxDepth(before.maxDepth);
        // Re-placing an unchanged zero would still mark every toolpath for recalculation.
        if (!SamePlacement(PlacementOf(job), before)) {
            job.SetProgramZero(before.zero);
            const int* a = before.anchors;
            // The zero point goes back first, then the anchors. When all three anchors are
            // explicit, the point alone is restored and the anchor call is skipped.
            if (a[0] != CJob::kAnchorExplicit || a[1] != CJob::kAnchorExplicit || a[2] != CJob::kAnchorExplicit)
                job.SetProgramZeroAnchors(a[0], a[1], a[2]);
        }
        return true;
    });
    // The stock comes back first; its watchers set the depth, which is then put right.
    return bvUndoVec::Create(name, {placementRecord, stockRecord});
}
