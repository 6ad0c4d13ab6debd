#pragma once
// "arrange": the user moves, turns, flips and stacks the separate objects of a
// polygon model inside the stock. Run shows a modeless dialog and takes the
// view's mouse and keys; the command lives on until the user accepts (the
// placements are baked into the meshes, one "Arrange" undo step; a large
// part's behind a progress window, BakeBehindProgress.h) or cancels (every
// mesh stays as it was).

#include <functional>
#include <memory>
#include <vector>

#include <wx/weakref.h>

#include "Command.h"
#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "commands/dlgArrange.h"
#include "view/UICallback.h"

class CPolygonModel2;
class CStock;
class bvPolygonObject;

namespace bv {
class scene_object;
}

class CCMDArrange : public CCAMCommand, public UICallback, public dlgArrangeTarget {
public:
    // The ray through a point of the view: origin and unit direction.
    using PickRaySource = std::function<bool(const Point& screen, Point& origin, Point& direction)>;

    CCMDArrange() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "arrange"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }

    bool OnMouse(ViewMouseEvent event) override;
    bool OnMouseWheel(wxMouseEvent&) override { return false; }
    bool OnKey(wxKeyEvent& event, bool keyDown) override;
    void OnViewChanged(const ViewVectors&) override {}

    void EndArrange(bool keep);
    void FlipSelected() override;
    void AlignZ(bool toStockBottom, double offset) override;
    void Done() override { EndArrange(true); }
    void Cancel() override { EndArrange(false); }
    // Quitting puts every object back: the dialog goes with the main window.
    void OnAppClosing() override { EndArrange(false); }

    // Empty: the installed view's.
    void SetPickRaySource(PickRaySource source) { pickRay = std::move(source); }
    bool IsArranging() const { return model != nullptr; }
    dlgArrange* GetDialog() const { return dialog.get(); }
    const std::shared_ptr<bv::scene_object>& GetMarker() const { return marker; }
    Point GetSelectionCentre() const { return selectionCentre; }

    // An object's placement as it was applied (see CMDArrange.cpp).
    struct Moved;

private:
    // The picking boxes, measured again only after a placement changed.
    const std::vector<BoundingBox>& PlacedBoxes();
    void PlacementsChanged();
    void MoveSelected(const Point& offset, double rotX, double rotY, double rotZ);
    void UpdateMarker();
    int CountSelected() const;
    bool PickRay(const Point& screen, Point& origin, Point& direction) const;
    // `before`: the objects as they were, placements undone, which the undo puts back.
    void PushArrangeUndo(std::shared_ptr<const std::vector<Moved>> moved,
                         std::vector<std::shared_ptr<bvPolygonObject>> before);

    std::shared_ptr<CPolygonModel2> model;
    std::shared_ptr<CBrenvikDoc> document;
    std::shared_ptr<CStock> stock;
    BoundingBox geometryBox;
    BoundingBox stockBox;
    // A child of the main window, which may go first.
    wxWeakRef<dlgArrange> dialog;
    std::shared_ptr<bv::scene_object> marker;
    Point selectionCentre;
    std::vector<BoundingBox> placedBoxes;
    bool placedBoxesValid = false;
    PickRaySource pickRay;
};
