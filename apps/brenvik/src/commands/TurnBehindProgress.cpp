#include "commands/TurnBehindProgress.h"

#include <utility>

#include <wx/intl.h>

#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/Undo.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "commands/PolledWorker.h"

namespace {

Point TurnAxisVector(int axis)
{
    return Point(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
}

std::vector<ModelTurn> TurnsBack(const std::vector<ModelTurn>& turns)
{
    std::vector<ModelTurn> back(turns.rbegin(), turns.rend());
    for (ModelTurn& turn : back)
        turn.degrees = -turn.degrees;
    return back;
}

// What the operations and supports hold follows the part, turn by turn.
void TurnHeldPoints(CBrenvikDoc& doc, const Point& centre, const std::vector<ModelTurn>& turns)
{
    for (const ModelTurn& turn : turns) {
        const PointMap map = TurnAbout(TurnAxisVector(turn.axis), centre, turn.degrees);
        MoveOperationPoints(doc, map);
        MoveSupports(doc, map);
    }
}

// The objects made put in place of the model's and announced, the model
// left as its own turn leaves it: counted changed, its extents to be
// measured when next asked. Measured here, a large part's would hold the
// program for a tenth of a second.
void PutTurnedObjects(CPolygonModel2& model, std::vector<std::shared_ptr<bvPolygonObject>> turned)
{
    model.GetObjectList() = std::move(turned);
    model.InvalidateExtents();
    model.Changed();
    NotifyGeometryChanged();
}

struct TurnOutcome {
    bool done = false;
    bool cancelled = false;
};

// The model's objects turned on a worker behind the progress window, then
// `install` run with them, the window still up. Nothing is changed before.
TurnOutcome TurnObjectsBehindProgress(const std::shared_ptr<CPolygonModel2>& model, const Point& centre,
                                      const std::vector<ModelTurn>& turns,
                                      const std::function<void(std::vector<std::shared_ptr<bvPolygonObject>>)>& install)
{
    const std::vector<std::shared_ptr<bvPolygonObject>> objects = model->GetObjects();
    std::vector<std::shared_ptr<bvPolygonObject>> turned;
    PolledRun run = RunBehindPopupProgress(wxGetTranslation("Rotating...").ToStdWstring(),
                                           [&](const std::shared_ptr<bv::progress>& progress) {
                                               turned = TurnedCopies(objects, centre, turns, *progress);
                                           });
    TurnOutcome outcome;
    if (run.failure && !run.cancelled) {
        GetPlatform()->Error(FailureText(run.failure));
        return outcome;
    }
    outcome.cancelled = run.cancelled || !run.Take([&] { install(std::move(turned)); });
    outcome.done = !outcome.cancelled;
    return outcome;
}

} // namespace

bool TurnsAreShort(const CBrenvikDoc& doc, const std::vector<ModelTurn>& turns)
{
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    return !model || double(model->GetTriangleCount()) * double(turns.size()) < kTurnedTrianglesInPlaceBelow;
}

std::vector<std::shared_ptr<bvPolygonObject>> TurnedCopies(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                                          const Point& centre, const std::vector<ModelTurn>& turns,
                                                          bv::progress& progress)
{
    constexpr void (bvPolygonObject::*kRotate[3])(double, bv::progress*) = {
        &bvPolygonObject::RotateX, &bvPolygonObject::RotateY, &bvPolygonObject::RotateZ};
    const double steps = double(objects.size() * turns.size() * 3);
    double done = 0;
    const auto stepDone = [&] {
        done += 1;
        progress.SetFraction(done / steps);
    };
    std::vector<std::shared_ptr<bvPolygonObject>> turned;
    turned.reserve(objects.size());
    for (const auto& object : objects) {
        progress.CheckCancel();
        auto copy = MakePolygonObject(*object);
        // The steps of CPolygonModel2::Turn, so that the faces come out the same to the bit.
        for (const ModelTurn& turn : turns) {
            copy->Translate(-centre.x, -centre.y, -centre.z, &progress);
            stepDone();
            ((*copy).*kRotate[turn.axis])(turn.degrees, &progress);
            stepDone();
            copy->Translate(centre.x, centre.y, centre.z, &progress);
            stepDone();
        }
        turned.push_back(std::move(copy));
    }
    return turned;
}

bool TurnBehindProgress(const std::shared_ptr<CBrenvikDoc>& doc, const Point& centre,
                        const std::vector<ModelTurn>& turns)
{
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc ? doc->GetGeometry() : nullptr);
    if (!model || turns.empty())
        return false;
    const TurnOutcome outcome = TurnObjectsBehindProgress(model, centre, turns, [&](auto turned) {
        const std::shared_ptr<CJob> job = doc->GetJob();
        const std::shared_ptr<CStock> stockBefore = job->GetStock();
        const BoundingBox modelBefore = ModelBoxWithoutSupports(*doc);
        PutTurnedObjects(*model, std::move(turned));
        // One refit keeps the margins as the refit after each turn would.
        FitStockToGeometryUndoable(doc, modelBefore);
        TurnHeldPoints(*doc, centre, turns);
        FitStockToGeometryUndoable(doc, ModelBoxWithoutSupports(*doc));

        // The record finds itself to go back on the list when its turn back is cancelled.
        auto self = std::make_shared<std::weak_ptr<undo::bvUndo>>();
        const std::weak_ptr<CBrenvikDoc> weak = doc;
        std::shared_ptr<undo::bvUndo> record = bvUndoFunction::Create(
            wxGetTranslation("Rotate").ToStdWstring(), [weak, self, centre, turns, stockBefore] {
                const std::shared_ptr<CBrenvikDoc> live = weak.lock();
                const auto turnedModel = std::dynamic_pointer_cast<CPolygonModel2>(live ? live->GetGeometry() : nullptr);
                if (!turnedModel)
                    return false;
                const std::vector<ModelTurn> back = TurnsBack(turns);
                const TurnOutcome undone = TurnObjectsBehindProgress(turnedModel, centre, back, [&](auto objects) {
                    PutTurnedObjects(*turnedModel, std::move(objects));
                    live->GetJob()->SetStock(stockBefore);
                    TurnHeldPoints(*live, centre, back);
                });
                if (undone.cancelled)
                    if (const std::shared_ptr<undo::bvUndo> again = self->lock())
                        live->PushUndo(again);
                return undone.done;
            });
        *self = record;
        doc->PushUndo(std::move(record));
    });
    return outcome.done;
}
