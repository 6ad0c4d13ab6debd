#include "brenvik/DocEdits.h"

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/Matrix.h"
#include "bv/dimension.h"
#include "camlib/CamSetup.h"
#include "camlib/OpCommon.h"
#include "camlib/Stock.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/Translate.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace {

// A record whose restore runs only while the document lives.
std::shared_ptr<undo::bvUndo> MakeRecord(const char* name, const std::shared_ptr<CBrenvikDoc>& doc,
                                         std::function<void(CBrenvikDoc&)> restore)
{
    std::weak_ptr<CBrenvikDoc> weak = doc;
    return bvUndoFunction::Create(bv::Translate(name), [weak, restore = std::move(restore)] {
        const std::shared_ptr<CBrenvikDoc> live = weak.lock();
        if (!live)
            return false;
        restore(*live);
        return true;
    });
}

bool UsableFactor(double f)
{
    return std::isfinite(f) && f != 0.0;
}

void ScalePolylines(std::vector<CPolyline>& outlines, double sx, double sy, double sz)
{
    for (auto& outline : outlines)
        for (int i = 0; i < outline.Size(); ++i) {
            Point& p = outline.At(i);
            p = Point(p.x * sx, p.y * sy, p.z * sz);
        }
}

using PointMap = std::function<Point(const Point&)>;

// An operation's picked outlines and hole positions; a kind without them has nothing to move.
void MapOperationPoints(CMachineOp& op, const PointMap& map)
{
    if (auto* flat = dynamic_cast<OpWithContours*>(&op); flat && !flat->GetContours().empty()) {
        for (OpContour& contour : flat->GetContours()) {
            for (Pointf& p : contour.path.points)
                p = Pointf(map(Point(p)));
            // Offsets of the old outline; the next calculation makes them again.
            contour.offsetPaths.clear();
        }
        op.Invalidate();
    }
    if (auto* drilling = dynamic_cast<bvOpDrilling*>(&op))
        drilling->MapLocations(map);
}

// A support's ends (or the point it starts from) move; its width and height stay.
void MapSupports(CPolygonModel2& model, const PointMap& map, const BoundingBox& box)
{
    for (int i = 0; i < model.GetSupportCount(); ++i) {
        PolygonSupport& support = model.GetSupport(i);
        if (support.IsFixed())
            support.SetFixed(map(support.GetStart()), map(support.GetEnd()));
        else
            support.SetFromPoint(map(support.GetRef()), support.IsMaxDir());
    }
    if (!model.RebuildSupports(box))
        spdlog::warn("A support could not be built again where the part now is");
}

// What operations and supports hold in model coordinates follows the model, so
// no toolpath is cut where the part used to be. A setup's copy of an operation
// is an object of its own and moves with the others.
void MoveHeldPoints(CBrenvikDoc& doc, const PointMap& map)
{
    std::set<const CMachineOp*> moved;
    for (const auto& setup : doc.GetJob()->GetSetups())
        for (const auto& op : setup->GetOps())
            if (moved.insert(op.get()).second)
                MapOperationPoints(*op, map);
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    if (!model || model->GetSupportCount() == 0)
        return;
    const std::shared_ptr<CStock> stock = doc.GetJob()->GetStock();
    MapSupports(*model, map, stock ? stock->GetBoundingBox() : model->GetBoundingBox(true));
}

// The model's own turn about the centre (see CPolygonModel2::Rotate), for one point.
PointMap TurnAbout(const Point& axis, const Point& centre, double degrees)
{
    CoordFrame frame;
    frame.SetRotation(axis, degrees * M_PI / 180.0);
    return [frame, centre](const Point& p) { return centre + frame.Transform(p - centre); };
}

// The job's current stock refitted to the model; empty without a model or stock.
std::shared_ptr<CStock> StockOnModel(const CBrenvikDoc& doc)
{
    const BoundingBox box = ModelBoxWithoutSupports(doc);
    const std::shared_ptr<CStock> current = doc.GetJob()->GetStock();
    if (!box.IsValid() || !current)
        return nullptr;
    return current->FromBox(box);
}

using Rotation = bool (CGeometry::*)(const Point&, double);

std::shared_ptr<undo::bvUndo> RotateUndoable(const char* name, Rotation rotate, const Point& axis,
                                             const std::shared_ptr<CBrenvikDoc>& doc, const Point& centre,
                                             double degrees)
{
    if (!doc)
        return nullptr;
    const std::shared_ptr<CStock> oldStock = doc->GetJob()->GetStock();
    if (const auto model = doc->GetGeometry())
        ((*model).*rotate)(centre, degrees);
    FitStockToGeometryUndoable(doc);
    MoveHeldPoints(*doc, TurnAbout(axis, centre, degrees));
    return MakeRecord(name, doc, [rotate, axis, centre, degrees, oldStock](CBrenvikDoc& d) {
        if (const auto model = d.GetGeometry())
            ((*model).*rotate)(centre, -degrees);
        d.GetJob()->SetStock(oldStock);
        MoveHeldPoints(d, TurnAbout(axis, centre, -degrees));
    });
}

} // namespace

void ScaleDocument(std::shared_ptr<CBrenvikDoc> doc, double sx, double sy, double sz)
{
    if (!doc)
        return;
    if (!UsableFactor(sx) || !UsableFactor(sy) || !UsableFactor(sz)) {
        spdlog::warn("Scale refused: factors {} {} {}", sx, sy, sz);
        return;
    }
    if (const auto model = doc->GetGeometry())
        model->ScaleAndNotify(sx, sy, sz);
    const std::shared_ptr<CJob> job = doc->GetJob();
    if (const auto stock = job->GetStock())
        job->SetStock(stock->ScaledAboutCentre(sx, sy, sz));
    ScalePolylines(job->GetMachineBoundary(), sx, sy, sz);
    ScalePolylines(job->GetMachineExclusion(), sx, sy, sz);
    MoveHeldPoints(*doc, [sx, sy, sz](const Point& p) { return Point(p.x * sx, p.y * sy, p.z * sz); });
}

std::shared_ptr<undo::bvUndo> ScaleGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc, double sx, double sy,
                                                    double sz)
{
    if (!doc || !UsableFactor(sx) || !UsableFactor(sy) || !UsableFactor(sz)) {
        spdlog::warn("Scale refused: factors {} {} {}", sx, sy, sz);
        return nullptr;
    }
    ScaleDocument(doc, sx, sy, sz);
    std::shared_ptr<undo::bvUndo> refit = FitStockToGeometryUndoable(doc);
    doc->GetJob()->SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    return MakeRecord("Scale Geometry", doc, [refit, sx, sy, sz](CBrenvikDoc& d) {
        if (refit)
            refit->Undo();
        ScaleDocument(d.shared_from_this(), 1.0 / sx, 1.0 / sy, 1.0 / sz);
    });
}

std::shared_ptr<undo::bvUndo> RotateGeometryXUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees)
{
    return RotateUndoable("Rotate X Geometry", &CGeometry::RotateXAndNotify, Point(1, 0, 0), doc, centre, degrees);
}

std::shared_ptr<undo::bvUndo> RotateGeometryYUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees)
{
    return RotateUndoable("Rotate Y Geometry", &CGeometry::RotateYAndNotify, Point(0, 1, 0), doc, centre, degrees);
}

std::shared_ptr<undo::bvUndo> RotateGeometryZUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees)
{
    return RotateUndoable("Rotate Z Geometry", &CGeometry::RotateZAndNotify, Point(0, 0, 1), doc, centre, degrees);
}

std::shared_ptr<undo::bvUndo> SetStockUndoable(std::shared_ptr<CBrenvikDoc> doc, std::shared_ptr<CStock> stock)
{
    if (!doc)
        return nullptr;
    const std::shared_ptr<CJob> job = doc->GetJob();
    const std::shared_ptr<CStock> oldStock = job->GetStock();
    job->SetStock(std::move(stock));
    return MakeRecord("SetStock", doc, [oldStock](CBrenvikDoc& d) { d.GetJob()->SetStock(oldStock); });
}

std::shared_ptr<undo::bvUndo> FitStockToGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc)
{
    if (!doc)
        return nullptr;
    std::shared_ptr<CStock> fitted = StockOnModel(*doc);
    return fitted ? SetStockUndoable(doc, std::move(fitted)) : nullptr;
}

std::shared_ptr<undo::bvUndo> FitStockAndZeroUndoable(std::shared_ptr<CBrenvikDoc> doc)
{
    if (!doc)
        return nullptr;
    std::shared_ptr<CStock> fitted = StockOnModel(*doc);
    if (!fitted)
        return nullptr;
    const double height = fitted->GetBoundingBox().GetSize().z;
    std::shared_ptr<undo::bvUndo> record = SetStockUndoable(doc, std::move(fitted));
    const std::shared_ptr<CJob> job = doc->GetJob();
    job->SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    job->SetMaxDepth(height);
    return record;
}

bool ResetJobForNewGeometry(std::shared_ptr<CBrenvikDoc> doc, const Dimension& retract)
{
    if (!doc)
        return false;
    const std::shared_ptr<CJob> job = doc->GetJob();
    job->ClearMachineOps();
    job->GetMachineBoundary().clear();
    job->GetMachineExclusion().clear();
    if (std::shared_ptr<CStock> fitted = StockOnModel(*doc))
        job->SetStock(std::move(fitted));
    job->SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
    if (const auto stock = job->GetStock())
        job->SetMaxDepth(stock->GetBoundingBox().GetSize().z);
    job->SetRetractHeight(retract.GetValue(doc->GetUnits()));
    doc->ClearUndo();
    return true;
}

void ReplaceGeometry(std::shared_ptr<CBrenvikDoc> doc, std::shared_ptr<CGeometry> model)
{
    if (doc)
        doc->SetGeometry(std::move(model));
}
