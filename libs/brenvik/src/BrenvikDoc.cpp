/*
 * Keeps a document's model, job and undo records, and sends a notification when the geometry,
 * stock or undo list changes. A replacement job inherits settings from the one it replaces, so the
 * constructor makes a first job and SetJob ignores an empty pointer. Undo records queue with the
 * newest at the back, where Undo takes them.
 */
#include "brenvik/BrenvikDoc.h"

#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "camlib/Stock.h"

CBrenvikDoc::CBrenvikDoc()
{
    job = std::make_shared<CJob>();
    geometry = std::make_shared<CPolygonModel2>();
    MarkUnchanged();
}

CBrenvikDoc::~CBrenvikDoc() = default;

void CBrenvikDoc::SetGeometry(std::shared_ptr<CGeometry> model)
{
    geometry = std::move(model);
    if (geometry)
        NotifyGeometryChanged();
}

BoundingBox ModelBoxWithoutSupports(const CBrenvikDoc& doc)
{
    const std::shared_ptr<CGeometry> model = doc.GetGeometry();
    return model ? model->GetBoundingBox(true) : BoundingBox();
}

void CBrenvikDoc::SetJob(std::shared_ptr<CJob> newJob)
{
    if (!newJob)
        return;
    // Both values overwrite the new job's own and must be read before `job` is reassigned.
    newJob->SetRetractHeight(job->GetRetractHeight());
    newJob->SetStock(job->GetStock());
    job = std::move(newJob);

    const std::shared_ptr<CStock> stock = job->GetStock();
    // One zero side is enough to refit: a 4 x 3 x 0 stock takes the model's box, a 4 x 3 x 1 stock
    // stays.
    const Point size = stock ? stock->GetBoundingBox().GetSize() : Point(0, 0, 0);
    const BoundingBox modelBox = ModelBoxWithoutSupports(*this);
    // Without a model there is nothing to fit the stock to.
    if ((size.x == 0.0 || size.y == 0.0 || size.z == 0.0) && stock && modelBox.IsValid())
        job->SetStock(stock->FromBox(modelBox));
    NotifyStockChanged(job->GetStock());
}

bool CBrenvikDoc::PushUndo(std::shared_ptr<undo::bvUndo> record)
{
    if (!record)
        return false;
    undoList.push_back(std::move(record));
    // The oldest records go first, from the front.
    while (undoList.size() > kUndoLimit)
        undoList.erase(undoList.begin());
    NotifyUndoChanged(this);
    return true;
}

bool CBrenvikDoc::Undo()
{
    if (undoList.empty())
        return false;
    // Taken off the list before it runs, so a record that fails is not tried again, and the local
    // pointer keeps it alive if its restore changes the list.
    const std::shared_ptr<undo::bvUndo> record = std::move(undoList.back());
    undoList.pop_back();
    const bool ok = record->Undo();
    NotifyUndoChanged(this);
    return ok;
}

void CBrenvikDoc::ClearUndo()
{
    undoList.clear();
    NotifyUndoChanged(this);
}
