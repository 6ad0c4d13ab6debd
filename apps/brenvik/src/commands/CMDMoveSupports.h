#pragma once
// "MoveSupports": the user clicks holding bars into the view between the part
// and the stock around it. A left press adds a bar from the clicked point,
// limited to the stock, to the nearest point of the part's outline seen from
// above; a right press removes the newest bar. The command keeps control in a
// short wait loop while the notice window is up; the view hands its mouse
// events to OnMouse from inside that loop. No undo record is made; every
// change of the supports marks the toolpaths for recalculation.

#include <vector>

#include "Command.h"
#include "bv/BoundingBox.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "view/Scene.h"
#include "view/UICallback.h"

class CPolygonModel2;

class CCMDMoveSupports : public CCAMCommand, public UICallback {
public:
    CCMDMoveSupports() { Register(); }

    // True when the user finished placing supports; false on every refusal and
    // when the dimensions dialog was cancelled.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "MoveSupports"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }

    // True consumes the event.
    bool OnMouse(ViewMouseEvent event) override;
    // Ends the placing loop: the notice goes with the main window.
    void OnAppClosing() override { closing = true; }
    // Ends closer in XY than the outlines' precision add nothing.
    void BuildSupport(const Point& start, const Point& end);

private:
    bool PlaceSupports();
    void Invalidate();
    bool SpansAGap(const Point& start, const Point& end) const;

    Plane pickPlane;
    BoundingBox stockBox;
    Dimension width = Dimension::FromInch(0);
    Dimension height = Dimension::FromInch(0);
    Dimension z = Dimension::FromInch(0);
    double zMM = 0;
    // The shortest bar that spans a real gap, in model units (set for each run).
    double shortestBar = 1e-6;
    CPolygonModel2* model = nullptr;
    bool closing = false;
    int units = Dimension::kMM;
    BoundingBox stockBoxAtStart;
    std::vector<CPolyline2d> outlines;
    bv::scene_handle previewLine;
};
