/*
 * Turns the document's job into a fresh three-axis or flip job around its model. Reset makes the
 * new stock first, then remakes the setups, and then gives them the program zero, stock, anchors
 * and depth. The undoable form takes a snapshot of the setups before the same reset and pushes an
 * undo step that restores it.
 */
#include "JobTypeReset.h"

#include "MenuRebuild.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "brenvik/Undo.h"
#include "bv/Matrix.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"

namespace {

// A stock spanning the model's box; the old stock's size and place are not kept.
std::shared_ptr<CStock> StockAroundModel(CBrenvikDoc& doc, const CJob& job)
{
    // The document must hold a model: its box is the base of the whole reset.
    const BoundingBox box = doc.GetGeometry()->GetBoundingBox(CoordFrame(), true);
    const std::shared_ptr<CStock> current = job.GetStock();
    return current ? current->FromBox(box) : std::make_shared<CRectStock>(box);
}

Point TopCorner(const BoundingBox& box) { return Point(box.min.x, box.min.y, box.max.z); }

// The stock's thickness seen from the top setup's program zero.
void DepthFromStock(CJob& job, const std::shared_ptr<CStock>& stock)
{
    const std::shared_ptr<cam_setup> top = job.GetSetup(0);
    // Measured in the top setup's frame, so the program zero must be set by now. A 20 mm stock
    // with its zero on the top face runs from -20 to 0 there, which gives a depth of 20.
    const BoundingBox inZero = stock->GetBoundingBox(top->GetProgramZero().GetFrame());
    job.SetMaxDepth(inZero.max.z - inZero.min.z);
}

bool Reset(CBrenvikDoc* doc, bool flip)
{
    const std::shared_ptr<CJob> job = doc->GetJob();
    // Made before the setups are replaced, while the job still answers with its old stock.
    const std::shared_ptr<CStock> stock = StockAroundModel(*doc, *job);
    if (flip) {
        job->MakeFlipJob();
        // Kind 1 derives the bottom setup's zero from this one.
        job->SetProgramZero(TopCorner(stock->GetBoundingBox(CoordFrame())));
        doc->SetJob(job);
    } else {
        job->Make3AxisJob();
        job->SetProgramZero(TopCorner(stock->GetBoundingBox()));
    }
    job->SetStock(stock);
    job->SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    DepthFromStock(*job, stock);
    return true;
}

bool ResetUndoable(CBrenvikDoc* doc, bool flip)
{
    const std::shared_ptr<CJob> job = doc->GetJob();
    // Must come before Reset, which drops the setups and their operations.
    CJob::SetupState before = job->GetSetupState();
    const bool reset = Reset(doc, flip);
    // The undo step does not keep the job alive; once the job is gone it answers false and changes
    // nothing.
    std::weak_ptr<CJob> weak = job;
    doc->PushUndo(bvUndoFunction::Create(bv::Translate("Set Job Type"), [weak, before = std::move(before)] {
        const std::shared_ptr<CJob> held = weak.lock();
        if (!held)
            return false;
        // Read before the restore, so that the menus are rebuilt only when undoing really changes
        // the kind.
        const int kind = held->GetKind();
        const bool restored = held->RestoreSetupState(before);
        // The menus follow the job's kind.
        if (restored && held->GetKind() != kind)
            RebuildMenus();
        return restored;
    }));
    return reset;
}

}  // namespace

bool ResetToThreeAxisJob(CBrenvikDoc* doc) { return Reset(doc, false); }

bool ResetToThreeAxisJobUndoable(CBrenvikDoc* doc) { return ResetUndoable(doc, false); }

bool ResetToFlipJob(CBrenvikDoc* doc) { return Reset(doc, true); }

bool ResetToFlipJobUndoable(CBrenvikDoc* doc) { return ResetUndoable(doc, true); }
