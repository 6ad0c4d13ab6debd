/*
 * Lets the user place a polygon model's objects by mouse, keys and dialog, and bakes or drops the
 * placements at the end. Run takes over the view and opens the dialog; from then on a set model
 * pointer means that arranging is under way. Mouse events select objects through cached boxes,
 * while keys and dialog calls change only the placements of the selected ones. EndArrange is the
 * way out for accepting, cancelling and a failed start: it releases the view and dialog and, on
 * accept, records an undo step and moves the operations' picked points along.
 */
#include "commands/CMDArrange.h"

#include <cctype>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "commands/ArrangeRays.h"
#include "commands/BakeBehindProgress.h"
#include "commands/CommandView.h"
#include "commands/ImportWindow.h"
#include "view/GLEngine.h"
#include "view/Scene.h"
#include "view/SceneShapes.h"

namespace {

constexpr double kTurnStep = 45.0;
constexpr double kMarkerEdge = 3.0;

// Two triangles that make up a 100 by 100 square at Z 0, the marker shown until an object is
// picked. Each normal follows its own vertex order, so the second one points down.
std::vector<CFace2> StartSquare()
{
    return {CFace2(Point(0, 0, 0), Point(100, 0, 0), Point(0, 100, 0), Point(0, 0, 1)),
            CFace2(Point(100, 100, 0), Point(100, 0, 0), Point(0, 100, 0), Point(0, 0, -1))};
}

}  // namespace

// One object's placement as it was applied: its box before and after, and the
// matrix that took it there.
struct CCMDArrange::Moved {
    // Forward mapping looks a point up in the box before, undo in the box after; both use the one
    // matrix.
    BoundingBox before, after;
    glm::mat4 matrix;
};

namespace {

// Where arranging took a point of the part: through the placement of the one
// object whose box held it in X and Y (a drill point lies below its part). A
// point over no moved object, or over several, stays; if that leaves a picked
// outline off the part, the calculation names it.
PointMap ArrangedPoints(std::shared_ptr<const std::vector<CCMDArrange::Moved>> moved, bool back)
{
    // The list is shared and read only when a point is mapped, so the map may be made before the
    // list is filled.
    return [moved, back](const Point& p) {
        constexpr double kSlack = 1e-3;
        const CCMDArrange::Moved* holder = nullptr;
        for (const auto& m : *moved) {
            const BoundingBox& box = back ? m.after : m.before;
            if (p.x < box.min.x - kSlack || p.x > box.max.x + kSlack || p.y < box.min.y - kSlack ||
                p.y > box.max.y + kSlack)
                continue;
            // A second box holds the point too, so its owner can't be told and it stays where it
            // is.
            if (holder)
                return p;
            holder = &m;
        }
        if (!holder)
            return p;
        // An object with X from 0 to 10 moved by 5 takes a point at X 10 to 15. On the way back
        // the point at 15 is found in the box from 5 to 15, and the inverse matrix returns it to
        // 10.
        const glm::dmat4 matrix = back ? glm::inverse(glm::dmat4(holder->matrix)) : glm::dmat4(holder->matrix);
        const glm::dvec4 q = matrix * glm::dvec4(p.x, p.y, p.z, 1.0);
        return Point(q.x, q.y, q.z);
    };
}

}  // namespace

bool CCMDArrange::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    auto polygons = std::dynamic_pointer_cast<CPolygonModel2>(doc ? doc->GetGeometry() : nullptr);
    if (!polygons) {
        GetPlatform()->Error(wxGetTranslation("The Arrange command is only valid for Polygon Models").ToStdWstring());
        return true;
    }
    const std::shared_ptr<CStock> jobStock = doc->GetJob()->GetStock();
    if (!jobStock) {
        GetPlatform()->Error(wxGetTranslation("The job has no stock to arrange the objects in").ToStdWstring());
        return true;
    }
    try {
        marker = bv::scene::Get().AddFaces(StartSquare(), GLColor(1.0f, 0.0f, 0.0f, 1.0f));
        CGLEngine* engine = GetCommandViewEngine();
        if (engine)
            engine->ResetView();
        GetImportWindow().ZoomAll();
        GetImportWindow().RefreshView();
        BeginCommand();
        // Set directly after BeginCommand: the catch block below tells by this pointer whether
        // EndArrange, with its EndCommand, is owed or only the marker has to go.
        model = polygons;
        document = doc->shared_from_this();
        stock = jobStock;
        placedBoxesValid = false;
        if (engine)
            engine->SetUICallback(this);
        geometryBox = model->GetBoundingBox(true);
        stockBox = stock->GetBoundingBox();
        dialog = new dlgArrange(GetMainFrameWindow(), 10000, wxGetTranslation("Arrange Objects"), wxDefaultPosition,
                                wxSize(400, 300),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
        dialog->SetTarget(this);
        dialog->EnableGroups(0);
        dialog->Show();
    } catch (...) {
        // A command that cannot start must not stay marked running or keep the view's input.
        if (model)
            EndArrange(false);
        else
            marker.reset();
        throw;
    }
    return true;
}

bool CCMDArrange::PickRay(const Point& screen, Point& origin, Point& direction) const
{
    // A source that was set replaces the view's own ray altogether, so picking then works without
    // an engine.
    if (pickRay)
        return pickRay(screen, origin, direction);
    CGLEngine* engine = GetCommandViewEngine();
    return engine && engine->GetPickRay(screen, origin, direction);
}

const std::vector<BoundingBox>& CCMDArrange::PlacedBoxes()
{
    // Measured on first use after a change, since each mouse move asks for the boxes. Entry i
    // belongs to object i of the model's list, and the callers index both lists together.
    if (!placedBoxesValid) {
        placedBoxes.clear();
        for (const auto& object : model->GetObjects())
            placedBoxes.push_back(object->GetTransformedBounds());
        placedBoxesValid = true;
    }
    return placedBoxes;
}

// Has to follow a change of placements while arranging; without it picking, aligning and the
// marker would go on using the old boxes.
void CCMDArrange::PlacementsChanged()
{
    placedBoxesValid = false;
    // The view reloads the model, and with it the placements, on a new count.
    model->Changed();
    RedrawCommandView();
    GetImportWindow().RefreshView();
}

int CCMDArrange::CountSelected() const
{
    int count = 0;
    for (const auto& object : model->GetObjects())
        if (object->IsSelected())
            ++count;
    return count;
}

// Every event highlights the object under the pointer, and a left press also toggles its
// selection. The result says whether the ray met a box; a right press cancels the arrangement and
// returns false.
bool CCMDArrange::OnMouse(ViewMouseEvent event)
{
    if (!model)
        return false;
    if (event.rightDown) {
        EndArrange(false);
        return false;
    }
    Point origin, direction;
    if (!PickRay(Point(event.x, event.y, 0), origin, direction))
        return false;

    const std::vector<BoundingBox>& boxes = PlacedBoxes();
    // -1 stands for no object under the pointer; the loop below then clears every highlight.
    int candidate = -1;
    bool hit = false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        Point entry;
        if (!boxes[i].IsValid() || !RayHitsBox(origin, direction, boxes[i].GetMin(), boxes[i].GetMax(), entry))
            continue;
        hit = true;
        // The smallest box wins whatever its depth: a part inside another stays pickable.
        if (candidate < 0 || boxes[i].GetVolume() < boxes[static_cast<std::size_t>(candidate)].GetVolume())
            candidate = static_cast<int>(i);
    }
    const auto objects = model->GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->SetHighlighted(static_cast<int>(i) == candidate);
    const bool pressOnObject = event.leftDown && candidate >= 0;
    if (pressOnObject) {
        const auto& object = objects[static_cast<std::size_t>(candidate)];
        // Only the pressed object toggles, so presses on several objects build up a group without
        // a modifier key.
        object->SetSelected(!object->IsSelected());
    }
    if (dialog)
        dialog->EnableGroups(CountSelected());
    if (pressOnObject)
        UpdateMarker();

    Point floor;
    // The point on the plane at the model's lowest Z, measured when arranging began, goes to the
    // log only.
    if (RayHitsPlane(origin, direction, Point(0, 0, 1), Point(0, 0, geometryBox.GetMin().z), floor))
        spdlog::info("Plane Inter {:.2f},{:.2f},{:.2f}", floor.x, floor.y, floor.z);
    return hit;
}

// Puts a small blue cube at the centre of the box around all selected objects, replacing the
// marker before it. With nothing selected the marker goes away.
void CCMDArrange::UpdateMarker()
{
    const std::vector<BoundingBox>& boxes = PlacedBoxes();
    const auto objects = model->GetObjects();
    BoundingBox selection;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->IsSelected())
            selection.Extend(boxes[i]);
    if (!selection.IsValid()) {
        marker.reset();
        return;
    }
    selectionCentre = selection.GetCenter();
    std::vector<CFace2> cube;
    AddCube(selectionCentre, kMarkerEdge, cube);
    marker = bv::scene::Get().AddFaces(cube, GLColor(0.0f, 0.0f, 1.0f, 1.0f));
}

// Adds the turn and the offset to each selected object's placement. The faces stay untouched until
// EndArrange bakes them, which is why a cancel needs only to reset the placements.
void CCMDArrange::MoveSelected(const Point& offset, double rotX, double rotY, double rotZ)
{
    for (const auto& object : model->GetObjects()) {
        if (!object->IsSelected())
            continue;
        ObjectTransform placement = object->GetObjectTransform();
        placement.AddRotation(rotX, rotY, rotZ);
        placement.AddOffset(offset);
        object->SetObjectTransform(placement);
    }
    PlacementsChanged();
}

bool CCMDArrange::OnKey(wxKeyEvent& event, bool keyDown)
{
    // Auto-repeat is ignored, so holding a key down gives a single step.
    if (!model || !keyDown || event.IsAutoRepeat())
        return false;
    const int code = event.GetKeyCode();
    switch (code) {
    case WXK_ESCAPE:
    case WXK_BACK:
        EndArrange(false);
        return true;
    case WXK_RETURN:
        EndArrange(true);
        return true;
    default:
        break;
    }
    // Both steps are in millimetres: 5 mm, or a quarter inch (0.25 * 25.4 = 6.35) when the display
    // is not metric.
    const double step = CBrenvik::GetInstance().GetDisplayMM() ? 5.0 : 6.35;
    switch (code) {
    case WXK_RIGHT: MoveSelected(Point(step, 0, 0), 0, 0, 0); return true;
    case WXK_LEFT: MoveSelected(Point(-step, 0, 0), 0, 0, 0); return true;
    case WXK_UP: MoveSelected(Point(0, step, 0), 0, 0, 0); return true;
    case WXK_DOWN: MoveSelected(Point(0, -step, 0), 0, 0, 0); return true;
    default: break;
    }
    // std::isalpha is undefined for values beyond unsigned char other than EOF, and wxWidgets
    // numbers its special keys above that range.
    if (code < 0 || code > 127 || !std::isalpha(code))
        return false;
    // The key's character: lower case unless Shift is held, and upper case turns the other way.
    const int letter = event.ShiftDown() ? std::toupper(code) : std::tolower(code);
    // The X key alone becomes 'x' and turns by +45; with Shift it stays 'X' and turns by -45.
    const double angle = std::islower(letter) ? kTurnStep : -kTurnStep;
    switch (std::tolower(letter)) {
    case 'x': MoveSelected(Point(), angle, 0, 0); return true;
    case 'y': MoveSelected(Point(), 0, angle, 0); return true;
    case 'z': MoveSelected(Point(), 0, 0, angle); return true;
    default: return false;
    }
}

// A half turn about X. With nothing selected it returns early, which spares the view a reload of
// the model.
void CCMDArrange::FlipSelected()
{
    if (!model || CountSelected() == 0)
        return;
    MoveSelected(Point(), 180.0, 0, 0);
}

// A positive offset leads into the stock from either side. With stock from Z 0 to 20, offset 2 and
// an object from 5 to 12, the bottom case gives 0 + 2 - 5 = -3, so the object ends at 2 to 9; the
// top case gives 20 - 2 - 12 = 6, so it ends at 11 to 18.
void CCMDArrange::AlignZ(bool toStockBottom, double offset)
{
    if (!model)
        return;
    // A NaN or infinite offset would pass straight into the placement of every selected object.
    if (!std::isfinite(offset)) {
        GetPlatform()->Error(wxGetTranslation("The offset distance must be a finite number").ToStdWstring());
        return;
    }
    const auto objects = model->GetObjects();
    const std::vector<BoundingBox> boxes = PlacedBoxes();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->IsSelected() || !boxes[i].IsValid())
            continue;
        // Each object by itself: a stack of parts all come to rest on the floor.
        const double dz = toStockBottom ? stockBox.GetMin().z + offset - boxes[i].GetMin().z
                                        : stockBox.GetMax().z - offset - boxes[i].GetMax().z;
        ObjectTransform placement = objects[i]->GetObjectTransform();
        placement.AddOffset(0, 0, dz);
        objects[i]->SetObjectTransform(placement);
    }
    PlacementsChanged();
}

void CCMDArrange::PushArrangeUndo(std::shared_ptr<const std::vector<Moved>> moved,
                                  std::vector<std::shared_ptr<bvPolygonObject>> before)
{
    // Weak, because the document is handed this record: a strong pointer back could keep the
    // document alive through its own undo list. The stock is held strongly, as the job may have
    // dropped it by then.
    std::weak_ptr<CBrenvikDoc> weakDoc = document;
    std::weak_ptr<CPolygonModel2> weakModel = model;
    std::shared_ptr<CStock> stockBefore = stock;
    document->PushUndo(bvUndoFunction::Create(
        wxGetTranslation("Arrange").ToStdWstring(), [weakDoc, weakModel, before, stockBefore, moved] {
            const auto doc = weakDoc.lock();
            const auto polygons = weakModel.lock();
            // Once the document holds another model the record changes nothing and reports
            // failure.
            if (!doc || !polygons || doc->GetGeometry() != polygons)
                return false;
            // The objects kept are put back themselves: a record is undone
            // once, and a copy of a large part's faces would hold the program.
            polygons->GetObjectList() = before;
            polygons->InvalidateExtents();
            polygons->Changed();
            NotifyGeometryChanged();
            // Set after the notice, so that a stock refitted in answer to it gives way to the one
            // in place when arranging began.
            doc->GetJob()->SetStock(stockBefore);
            MoveOperationPoints(*doc, ArrangedPoints(moved, true));
            doc->GetJob()->InvalidateToolpaths();
            return true;
        }));
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateUndoMenu();
}

// Ends by accepting (keep) or cancelling. It can be reached from keys, mouse, dialog and program
// exit; a later call finds no model and does nothing.
void CCMDArrange::EndArrange(bool keep)
{
    if (!model)
        return;
    // Keeps the model alive for the steps after the member is reset.
    const std::shared_ptr<CPolygonModel2> arranged = model;
    // What the operations picked on an object goes where the object goes.
    auto moved = std::make_shared<std::vector<Moved>>();
    bool anyMoved = false;
    // Objects left in place count too: a point over one of them is theirs.
    const auto noteMoved = [&](bvPolygonObject& object, const BoundingBox& after) {
        const BoundingBox before = object.GetBounds();
        // Reads the placement from the object, so it must run before that placement is reset.
        const glm::mat4 matrix = object.GetObjectTransform().GetMatrix(before);
        moved->push_back({before, after, matrix});
        anyMoved = anyMoved || matrix != glm::mat4(1.0f);
    };
    if (keep && !BakeIsShort(*arranged)) {
        // Seconds for a large part: baked on a worker behind a progress
        // window. The objects themselves, their placements undone, are what
        // the undo puts back. A Cancel leaves the arrangement open as it was.
        const std::vector<std::shared_ptr<bvPolygonObject>> objects = arranged->GetObjects();
        const bool baked = BakeBehindProgress(objects, [&](std::vector<std::shared_ptr<bvPolygonObject>> copies) {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                noteMoved(*objects[i], copies[i]->GetBounds());
                // The copies were made while objects were selected and highlighted, so both sets
                // are cleared: one goes into the model, the other into the undo.
                for (const auto& object : {objects[i], copies[i]}) {
                    object->SetSelected(false);
                    object->SetHighlighted(false);
                }
                objects[i]->SetObjectTransform(ObjectTransform());
            }
            arranged->GetObjectList() = std::move(copies);
            PushArrangeUndo(moved, objects);
        });
        if (!baked)
            return;
    } else {
        for (const auto& object : arranged->GetObjects()) {
            object->SetSelected(false);
            object->SetHighlighted(false);
        }
        if (keep) {
            // Taken before the loop below bakes the faces in place; afterwards the old faces would
            // be gone.
            std::vector<std::shared_ptr<bvPolygonObject>> before;
            for (const auto& object : arranged->GetObjects()) {
                auto copy = MakePolygonObject(*object);
                copy->SetObjectTransform(ObjectTransform());
                before.push_back(std::move(copy));
            }
            // The record shares the list of moves, which is still empty here and gets filled by
            // the next loop.
            PushArrangeUndo(moved, std::move(before));
        }
        for (const auto& object : arranged->GetObjects()) {
            if (!keep) {
                object->SetObjectTransform(ObjectTransform());
                continue;
            }
            // Box and matrix belong to the unbaked object and have to be read before
            // ApplyPlacement.
            const BoundingBox before = object->GetBounds();
            const glm::mat4 matrix = object->GetObjectTransform().GetMatrix(before);
            object->ApplyPlacement();
            moved->push_back({before, object->GetBounds(), matrix});
            anyMoved = anyMoved || matrix != glm::mat4(1.0f);
        }
    }
    if (dialog) {
        // Destroy may delete a top-level window only later, so the dialog first loses its way back
        // to this command.
        dialog->SetTarget(nullptr);
        dialog->Destroy();
        dialog = nullptr;
    }
    // The members are cleared before the notices below go out, so code that runs in answer to them
    // finds no arrangement open.
    model.reset();
    marker.reset();
    placedBoxes.clear();
    placedBoxesValid = false;
    const std::shared_ptr<CBrenvikDoc> doc = std::move(document);
    stock.reset();
    // The view reloads the meshes (baked or back to their own places) on a new count.
    arranged->InvalidateExtents();
    arranged->Changed();
    if (keep && doc) {
        // The part moved: fitted stocks and calculated toolpaths must hear of it.
        NotifyGeometryChanged();
        // If every matrix was the identity the points are already right.
        if (anyMoved)
            MoveOperationPoints(*doc, ArrangedPoints(moved, false));
        doc->GetJob()->InvalidateToolpaths();
    }
    EndCommand();
    if (CGLEngine* engine = GetCommandViewEngine())
        engine->SetUICallback(nullptr);
    RedrawCommandView();
    GetImportWindow().RefreshView();
}
