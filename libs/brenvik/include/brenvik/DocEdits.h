#pragma once
// The edits through which commands change the document's model together with
// the job's stock (and, when scaling, its outlines). The undoable ones return
// a record for CBrenvikDoc::PushUndo; a record holds only a weak reference to
// the document and answers false once the document is gone. No record copies
// the model: it applies the inverse transform, and stocks come back as the
// very objects held before (an edit never changes a stock in place).
//
// Without a model the stock refits are skipped (their record is empty).

#include <functional>
#include <memory>

#include "brenvik/Undo.h"

struct BoundingBox;
class CBrenvikDoc;
class CGeometry;
class CStock;
class Dimension;
struct Point;
class PolygonSupport;

using PointMap = std::function<Point(const Point&)>;
// Where a support's point goes; the support tells its size.
using SupportMap = std::function<Point(const Point&, const PolygonSupport&)>;

// Takes what the job's operations hold in model coordinates (picked outlines,
// hole positions with their holes) through the map, as the part is taken.
void MoveOperationPoints(CBrenvikDoc& doc, const PointMap& map);
// Takes the model's supports through the map and builds them again there.
void MoveSupports(CBrenvikDoc& doc, const SupportMap& map);
void MoveSupports(CBrenvikDoc& doc, const PointMap& map);
// The model's own turn about the axis through the centre (see
// CPolygonModel2::Rotate), for one point.
PointMap TurnAbout(const Point& axis, const Point& centre, double degrees);

// Scales model, stock (about its centre) and outlines; no record. A zero or
// non-finite factor is refused with a log line.
void ScaleDocument(std::shared_ptr<CBrenvikDoc> doc, double sx, double sy, double sz);
// "Scale Geometry": scales and refits the stock with the margins it had
// around the part; program zero keeps its anchors. Empty for a refused factor.
std::shared_ptr<undo::bvUndo> ScaleGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc, double sx, double sy,
                                                    double sz);
// "Rotate X/Y/Z Geometry": turns the model and refits the stock; undoing turns
// it back and restores the earlier stock.
std::shared_ptr<undo::bvUndo> RotateGeometryXUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees);
std::shared_ptr<undo::bvUndo> RotateGeometryYUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees);
std::shared_ptr<undo::bvUndo> RotateGeometryZUndoable(std::shared_ptr<CBrenvikDoc> doc, const Point& centre,
                                                      double degrees);
// "SetStock".
std::shared_ptr<undo::bvUndo> SetStockUndoable(std::shared_ptr<CBrenvikDoc> doc, std::shared_ptr<CStock> stock);
// The stock spanning the model exactly, supports left out.
std::shared_ptr<undo::bvUndo> FitStockToGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc);
// A stock of the same kind around the model as it now lies, keeping on each
// side the margin the job's stock had around the model's box before it moved
// (supports left out); spanning it exactly when modelBefore is not valid.
// Program zero is placed on it by the job's anchors; a zero placed by hand on
// a corner, side or middle of the old stock is first anchored there.
std::shared_ptr<undo::bvUndo> FitStockToGeometryUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                         const BoundingBox& modelBefore);
// The same, then program zero at (min X, min Y, top) and the depth the stock's height.
std::shared_ptr<undo::bvUndo> FitStockAndZeroUndoable(std::shared_ptr<CBrenvikDoc> doc);
// A model put in place of another: the stock around it with the margins it had
// around the one before, program zero placed by the job's anchors, the depth
// the stock's height.
std::shared_ptr<undo::bvUndo> FitStockToReplacedModelUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                              const BoundingBox& modelBefore);
// A new model's job: no operations or outlines, the stock on the model, the
// depth its height, the retract height given, nothing to undo. False only for
// an empty document.
bool ResetJobForNewGeometry(std::shared_ptr<CBrenvikDoc> doc, const Dimension& retract);
void ReplaceGeometry(std::shared_ptr<CBrenvikDoc> doc, std::shared_ptr<CGeometry> model);
