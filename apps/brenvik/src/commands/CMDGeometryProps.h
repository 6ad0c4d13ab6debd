#pragma once
// "GeomProps": shows the loaded model's extents and triangle count in a modal
// dialog; changes nothing.

#include <wx/dialog.h>

#include "Command.h"

class CGeometry;
class wxSizer;

class CCMDGeometryProps : public CCAMCommand {
public:
    CCMDGeometryProps() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "GeomProps"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

class CdlgGeomProp : public wxDialog {
public:
    static constexpr int ID_FIRST_VALUE = 20037;  // 20037 to 20045: Min, Max, Size rows of X, Y, Z
    static constexpr int ID_TRIANGLES = 20070;
    static constexpr int ID_AXIS_LABEL = 20003;

    // unitMM: 1 millimetres, 0 inches. Throws bv::Exception for a null model.
    CdlgGeomProp(wxWindow* parent, CGeometry* model, int unitMM);

    wxSizer* CreateControls(bool setSizer, bool fit);

private:
    void OnOK(wxCommandEvent& event);
    // Only inside this dialog: another window may use the same ids.
    wxWindow* FindLabel(int id);
};
