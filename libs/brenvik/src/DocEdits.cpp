#include "brenvik/DocEdits.h"

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/PolygonSupport.h"
#include "bv/Matrix.h"
#include "bv/dimension.h"
#include "camlib/CamSetup.h"
#include "camlib/OpCommon.h"
#include "camlib/Stock.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/Translate.h"

#include <spdlog/spdlog.h>

#include <algorithm>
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
void MapSupports(CPolygonModel2& model, const SupportMap& map, const BoundingBox& box)
{
    for (int i = 0; i < model.GetSupportCount(); ++i) {
        PolygonSupport& support = model.GetSupport(i);
        if (support.IsFixed())
            support.SetFixed(map(support.GetStart(), support), map(support.GetEnd(), support));
        else
            support.SetFromPoint(map(support.GetRef(), support), support.IsMaxDir());
    }
    if (!model.RebuildSupports(box))
        spdlog::warn("A support could not be built again where the part now is");
}

SupportMap Rigid(const PointMap& map)
{
    return [map](const Point& p, const PolygonSupport&) { return map(p); };
}

// Scaled in X and Y with the part. In Z a support keeps its height and its
// place in the part's height: the room left below it keeps its share of the
// room the part leaves beside the support, so a support on the bottom stays on
// the bottom, one at the top at the top, and none reaches out of a thinner part.
SupportMap ScaledSupports(double sx, double sy, double sz, const BoundingBox& part)
{
    const double bottom = part.min.z, top = part.max.z;
    const double newBottom = std::min(bottom * sz, top * sz), newTop = std::max(bottom * sz, top * sz);
    const bool valid = part.IsValid();
    return [=](const Point& p, const PolygonSupport& support) {
        const double height = support.GetHeight();
        const double room = top - bottom - height, newRoom = newTop - newBottom - height;
        if (!valid)
            return Point(p.x * sx, p.y * sy, p.z * sz);
        // Taller than the part: it stays about the part's middle as far as it was.
        if (room <= 0 || newRoom <= 0)
            return Point(p.x * sx, p.y * sy, (newBottom + newTop) / 2 + (p.z - (bottom + top) / 2) * sz);
        double share = (p.z - height / 2 - bottom) / room;
        if (sz < 0)
            share = 1 - share;
        return Point(p.x * sx, p.y * sy, newBottom + share * newRoom + height / 2);
    };
}

} // namespace

void MoveOperationPoints(CBrenvikDoc& doc, const PointMap& map)
{
    std::set<const CMachineOp*> moved;
    for (const auto& setup : doc.GetJob()->GetSetups())
        for (const auto& op : setup->GetOps())
            if (moved.insert(op.get()).second)
                MapOperationPoints(*op, map);
}

void MoveSupports(CBrenvikDoc& doc, const SupportMap& map)
{
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    if (!model || model->GetSupportCount() == 0)
        return;
    const std::shared_ptr<CStock> stock = doc.GetJob()->GetStock();
    MapSupports(*model, map, stock ? stock->GetBoundingBox() : model->GetBoundingBox(true));
}

void MoveSupports(CBrenvikDoc& doc, const PointMap& map)
{
    MoveSupports(doc, Rigid(map));
}

PointMap TurnAbout(const Point& axis, const Point& centre, double degrees)
{
    CoordFrame frame;
    frame.SetRotation(axis, degrees * M_PI / 180.0);
    return [frame, centre](const Point& p) { return centre + frame.Transform(p - centre); };
}

namespace {

// What operations and supports hold in model coordinates follows the model, so
// no toolpath is cut where the part used to be. A setup's copy of an operation
// is an object of its own and moves with the others.
void MoveHeldPoints(CBrenvikDoc& doc, const PointMap& map)
{
    MoveOperationPoints(doc, map);
    MoveSupports(doc, map);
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

// The anchor of a coordinate placed by hand on a side or the middle of the
// span lo..hi, as the job names such a zero; explicit anywhere else.
int AnchorOfPlacedCoordinate(double v, double lo, double hi)
{
    const double slack = 1e-6 * std::max(1.0, hi - lo);
    if (std::fabs(v - lo) <= slack)
        return CJob::kAnchorMin;
    if (std::fabs(v - hi) <= slack)
        return CJob::kAnchorMax;
    if (std::fabs(v - (lo + hi) / 2) <= slack)
        return CJob::kAnchorMiddle;
    return CJob::kAnchorExplicit;
}

// A zero placed by hand (or read from a job file, which keeps no anchors) on
// a corner, side or middle of the stock is anchored there before the stock
// follows the part, so it stays on that place of the new stock rather than
// where the part used to be. A quick flip's zeros are placed by their setups.
void AnchorZeroPlacedOnStock(CJob& job)
{
    const std::shared_ptr<CStock> stock = job.GetStock();
    if (!stock || job.IsQuickFlip())
        return;
    int x = 0, y = 0, z = 0;
    job.GetProgramZeroAnchors(x, y, z);
    const BoundingBox box = stock->GetBoundingBox(CoordFrame());
    const Point zero = job.GetProgramZero();
    const int ax = x == CJob::kAnchorExplicit ? AnchorOfPlacedCoordinate(zero.x, box.min.x, box.max.x) : x;
    const int ay = y == CJob::kAnchorExplicit ? AnchorOfPlacedCoordinate(zero.y, box.min.y, box.max.y) : y;
    const int az = z == CJob::kAnchorExplicit ? AnchorOfPlacedCoordinate(zero.z, box.min.z, box.max.z) : z;
    if (box.IsValid() && (ax != x || ay != y || az != z))
        job.SetProgramZeroAnchors(ax, ay, az);
}

// A block's corners as they were set: its box passes them through floats.
BoundingBox ExactStockBox(const CStock& stock)
{
    if (const auto* block = dynamic_cast<const CRectStock*>(&stock))
        return BoundingBox(block->min, block->max);
    return stock.GetBoundingBox();
}

// The stock around the model as it now lies with the margins `stock` had
// around the model's box `modelBefore`, on each side; spanning the model
// exactly when there were no margins to read, or they leave no block.
std::shared_ptr<CStock> StockKeepingMargins(const CBrenvikDoc& doc, const BoundingBox& modelBefore,
                                            const std::shared_ptr<CStock>& stock)
{
    const BoundingBox box = ModelBoxWithoutSupports(doc);
    if (!box.IsValid() || !stock)
        return nullptr;
    const BoundingBox held = ExactStockBox(*stock);
    if (!modelBefore.IsValid() || !held.IsValid())
        return stock->FromBox(box);
    const Point low = modelBefore.min - held.min, high = held.max - modelBefore.max;
    const Point min = box.min - low, max = box.max + high;
    if (!(min.x < max.x && min.y < max.y && min.z < max.z))
        return stock->FromBox(box);
    return stock->FromBox(BoundingBox(min, max));
}

using Rotation = bool (CGeometry::*)(const Point&, double);

std::shared_ptr<undo::bvUndo> RotateUndoable(const char* name, Rotation rotate, const Point& axis,
                                             const std::shared_ptr<CBrenvikDoc>& doc, const Point& centre,
                                             double degrees)
{
    if (!doc)
        return nullptr;
    const std::shared_ptr<CStock> oldStock = doc->GetJob()->GetStock();
    const BoundingBox modelBefore = ModelBoxWithoutSupports(*doc);
    if (const auto model = doc->GetGeometry())
        ((*model).*rotate)(centre, degrees);
    FitStockToGeometryUndoable(doc, modelBefore);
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
    const auto model = doc->GetGeometry();
    const BoundingBox part = model ? model->GetBoundingBox(true) : BoundingBox();
    if (model)
        model->ScaleAndNotify(sx, sy, sz);
    const std::shared_ptr<CJob> job = doc->GetJob();
    if (const auto stock = job->GetStock())
        job->SetStock(stock->ScaledAboutCentre(sx, sy, sz));
    ScalePolylines(job->GetMachineBoundary(), sx, sy, sz);
    ScalePolylines(job->GetMachineExclusion(), sx, sy, sz);
    MoveOperationPoints(*doc, [sx, sy, sz](const Point& p) { return Point(p.x * sx, p.y * sy, p.z * sz); });
    MoveSupports(*doc, ScaledSupports(sx, sy, sz, part));
}

std::shared_ptr<undo::bvUndo> ScaleGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc, double sx, double sy,
                                                    double sz)
{
    if (!doc || !UsableFactor(sx) || !UsableFactor(sy) || !UsableFactor(sz)) {
        spdlog::warn("Scale refused: factors {} {} {}", sx, sy, sz);
        return nullptr;
    }
    const BoundingBox modelBefore = ModelBoxWithoutSupports(*doc);
    AnchorZeroPlacedOnStock(*doc->GetJob());
    const std::shared_ptr<CStock> stockBefore = doc->GetJob()->GetStock();
    ScaleDocument(doc, sx, sy, sz);
    // The margins typed around the part stay as typed, and program zero
    // keeps its anchors: the part changed size, not the user's setup.
    std::shared_ptr<CStock> refitted = StockKeepingMargins(*doc, modelBefore, stockBefore);
    std::shared_ptr<undo::bvUndo> refit = refitted ? SetStockUndoable(doc, std::move(refitted)) : nullptr;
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

std::shared_ptr<undo::bvUndo> FitStockToGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                         const BoundingBox& modelBefore)
{
    if (!doc)
        return nullptr;
    AnchorZeroPlacedOnStock(*doc->GetJob());
    std::shared_ptr<CStock> fitted = StockKeepingMargins(*doc, modelBefore, doc->GetJob()->GetStock());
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

std::shared_ptr<undo::bvUndo> FitStockToReplacedModelUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                              const BoundingBox& modelBefore)
{
    std::shared_ptr<undo::bvUndo> record = FitStockToGeometryUndoable(doc, modelBefore);
    if (record)
        doc->GetJob()->SetMaxDepth(doc->GetJob()->GetStock()->GetBoundingBox().GetSize().z);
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
