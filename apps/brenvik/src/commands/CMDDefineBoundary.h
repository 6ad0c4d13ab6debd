#pragma once
// "DefineBoundary": the user draws regions on the stock top in the 3-D view,
// regions to machine and regions to keep out. The command outlives its Run:
// it stays running behind the region kind dialog, its prompt window and the
// view's mouse until the user presses Escape, "Done" or closes the dialog.
// Every region edit is one undo record. GUI thread only.

#include <memory>

#include "Command.h"
#include "RegionShapes.h"
#include "bv/Primitives.h"
#include "view/Scene.h"
#include "view/UICallback.h"

class CGeometry;
class CJob;
class dlgButtonDialog;

class CCMDDefineBoundary : public CCAMCommand, public UICallback {
public:
    CCMDDefineBoundary() { Register(); }
    // True once the editor is up; false without a model (and, told, for an empty one).
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "DefineBoundary"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
    void OnAppClosing() override;

    // Every event is consumed while the editor is installed: the view neither turns nor pans.
    bool OnMouse(ViewMouseEvent event) override;
    bool OnMouseWheel(wxMouseEvent&) override { return false; }
    // Escape ends the editor.
    bool OnKey(wxKeyEvent& event, bool down) override;

    // For tests: the kind being drawn (0: none) and the prompt window.
    int GetKindCode() const { return kindCode; }
    dlgButtonDialog* GetPrompt() const { return prompt; }
    const bv::scene_handle& GetShapePreview() const { return shapePreview; }
    const bv::scene_handle& GetBandPreview() const { return bandPreview; }

private:
    void ChooseRegionType();
    // The kind dialog again once the event that asked for it is over.
    void ChooseRegionTypeLater();
    void EndEditing();
    void UpdatePreview();
    void AddRegion(CPolyline outline);
    void FinishPolygon();
    void DeleteRegion(int entry);
    void ClearRegions();
    void PushRegionsUndo();
    void ShowPrompt(const RegionKind& kind);
    void ClosePrompt();

    int kindCode = 0;
    bool pickingSuspended = true;
    Plane plane;
    CBrenvikDoc* doc = nullptr;
    std::shared_ptr<CGeometry> model;
    dlgButtonDialog* prompt = nullptr;
    RegionDrawing drawing;
    std::shared_ptr<CJob> job;
    bool exclusion = false;
    bv::scene_handle shapePreview;
    bv::scene_handle bandPreview;
};
