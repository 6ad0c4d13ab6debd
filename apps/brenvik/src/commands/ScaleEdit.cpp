#include "ScaleEdit.h"

#include <cmath>
#include <vector>

#include <wx/intl.h>

#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "bv/Point.h"
#include "bv/Polyline.h"

namespace {

// What the library's record does not give back by itself.
struct JobState {
    std::shared_ptr<CStock> stock;
    std::vector<CPolyline> boundary;
    std::vector<CPolyline> exclusion;
    Point zero;
    int anchorX = 0, anchorY = 0, anchorZ = 1;
    double maxDepth = 0;
};

JobState Capture(CJob& job)
{
    JobState state;
    state.stock = job.GetStock();
    state.boundary = job.GetMachineBoundary();
    state.exclusion = job.GetMachineExclusion();
    state.zero = job.GetProgramZero();
    job.GetProgramZeroAnchors(state.anchorX, state.anchorY, state.anchorZ);
    state.maxDepth = job.GetMaxDepth();
    return state;
}

void Restore(CJob& job, const JobState& state)
{
    job.GetMachineBoundary() = state.boundary;
    job.GetMachineExclusion() = state.exclusion;
    if (state.stock)
        job.SetStock(state.stock);
    // The explicit point first (it makes every anchor explicit), then the
    // anchors, which place the other axes on the restored stock again.
    job.SetProgramZero(state.zero);
    job.SetProgramZeroAnchors(state.anchorX, state.anchorY, state.anchorZ);
    // Last: a stock change may have set the depth to the stock's height.
    job.SetMaxDepth(state.maxDepth);
}

}  // namespace

std::optional<std::wstring> ScaleFactorProblem(double sx, double sy, double sz)
{
    for (double f : {sx, sy, sz})
        if (!std::isfinite(f) || f <= 0)
            return wxGetTranslation("Scale factors must be numbers greater than zero.").ToStdWstring();
    return std::nullopt;
}

bool ScaleDocumentUndoable(const std::shared_ptr<CBrenvikDoc>& doc, double sx, double sy, double sz)
{
    if (!doc || ScaleFactorProblem(sx, sy, sz))
        return false;
    // An OK that changes nothing leaves the job as it was, to the byte.
    if (sx == 1.0 && sy == 1.0 && sz == 1.0)
        return true;
    const std::shared_ptr<CJob> job = doc->GetJob();
    const JobState before = Capture(*job);
    std::shared_ptr<undo::bvUndo> scaled = ScaleGeometryUndoable(doc, sx, sy, sz);
    if (!scaled)
        return false;
    std::weak_ptr<CBrenvikDoc> weak = doc;
    doc->PushUndo(bvUndoFunction::Create(scaled->GetName(), [weak, scaled, before] {
        const std::shared_ptr<CBrenvikDoc> live = weak.lock();
        if (!live || !scaled->Undo())
            return false;
        Restore(*live->GetJob(), before);
        return true;
    }));
    if (MainWindowHook* hook = GetMainWindowHook())
        hook->UpdateUndoMenu();
    job->InvalidateToolpaths();
    return true;
}
