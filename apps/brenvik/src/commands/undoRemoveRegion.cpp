/*
 * Puts a job's machine boundary and exclusion lists back to the copies held here, reaching the job
 * through a weak pointer so that the record does not keep a closed document alive.
 */
#include "undoRemoveRegion.h"

#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"

undoRemoveRegion::undoRemoveRegion(std::weak_ptr<CBrenvikDoc> doc, std::vector<CPolyline> boundary,
                                   std::vector<CPolyline> exclusion)
    : doc(std::move(doc)), boundary(std::move(boundary)), exclusion(std::move(exclusion))
{
}

std::wstring undoRemoveRegion::GetName() { return wxGetTranslation("Undo Remove Region").ToStdWstring(); }

bool undoRemoveRegion::Undo()
{
    const std::shared_ptr<CBrenvikDoc> d = doc.lock();
    if (!d)
        return false;
    CJob& job = *d->GetJob();
    // Copied rather than moved, so the record still holds both lists afterwards.
    job.GetMachineBoundary() = boundary;
    job.GetMachineExclusion() = exclusion;
    job.InvalidateToolpaths();
    return true;
}
