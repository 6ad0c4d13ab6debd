#pragma once
// The facing and stock-edge parameter dialogs: twins built in code over one
// layout, each editing a copy of its operation's record. Construct with the
// parent, set `displayMM` and `settings`, call Run; `settings` holds the
// accepted values after it returned true.

#include <wx/dialog.h>

#include "StockPassValues.h"

class wxButton;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

// What the twins share; not created on its own.
class CdlgStockPasses : public wxDialog {
public:
    bool displayMM = true;

    void FillControls();
    bool ReadControls(bool validate);

protected:
    CdlgStockPasses() = default;
    bool CreatePasses(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style, const char* distanceLabel, const char* distanceName);
    // The modal loop over `values`; true on OK.
    bool RunPasses();

    StockPassValues values;

private:
    void CreateControls(const char* distanceLabel);
    void OnToolButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring distanceName;
    wxStaticText* toolText = nullptr;
    wxButton* toolButton = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* stepoverCtrl = nullptr;
    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* distanceCtrl = nullptr;
    wxTextCtrl* maxDepthCtrl = nullptr;
    wxStaticText* unitsText = nullptr;
};

class CdlgFacingToolpath : public CdlgStockPasses {
public:
    CdlgFacingToolpath() = default;
    CdlgFacingToolpath(wxWindow* parent, wxWindowID id, const wxString& caption,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                       long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Run();

    bvOpFace::Parameters settings;

private:
    wxDECLARE_DYNAMIC_CLASS(CdlgFacingToolpath);
};

class CdlgStockPrepToolpath : public CdlgStockPasses {
public:
    CdlgStockPrepToolpath() = default;
    CdlgStockPrepToolpath(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Run();

    StockEdgePrepSettings settings;

private:
    wxDECLARE_DYNAMIC_CLASS(CdlgStockPrepToolpath);
};

// The window ids of the twins' controls.
enum StockPassControlId {
    kStockPassMaxDepthId = 10000,
    kStockPassRpmId = 10004,
    kStockPassUnitsId = 10092,
    kStockPassToolTextId = 11004,
    kStockPassToolButtonId = 11005,
    kStockPassStepdownId = 11006,
    kStockPassStepoverId = 11007,
    kStockPassFeedrateId = 11008,
    kStockPassPlungeRateId = 11009,
    kStockPassDistanceId = 11011,
};
