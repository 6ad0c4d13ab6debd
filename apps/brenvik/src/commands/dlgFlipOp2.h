#pragma once
// The second page of the quick-flip set-up: how high the model sits above the
// stock's bottom, and the facing and reference-edge passes with their tools.
// The "Enable" boxes only decide what OK checks and what the caller builds.
// Built in code.

#include <wx/dialog.h>

#include "FlipPageValues.h"

class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class dlgFlipOp2 : public wxDialog, public FlipOpValues {
public:
    dlgFlipOp2() { Init(); }
    dlgFlipOp2(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(400, 300),
               long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~dlgFlipOp2() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // True when closed with OK.
    bool Run();
    void UpdateControls();
    // Controls into members. With validate: a missing tool of an enabled pass,
    // then the first length out of range, is reported and the answer is false.
    bool ReadControls(bool validate);

    void OnSelectFaceTool(wxCommandEvent& event);
    void OnSelectEdgeTool(wxCommandEvent& event);

private:
    void Init();
    void CreateControls();
    void BindEvents();
    void OnOK(wxCommandEvent& event);
    void PickTool(std::shared_ptr<CTool>& tool);

    wxStaticBitmap* offsetPicture = nullptr;
    wxTextCtrl* offsetField = nullptr;
    wxStaticBitmap* facePicture = nullptr;
    wxCheckBox* faceEnable = nullptr;
    wxWindow* faceToolButton = nullptr;
    wxStaticText* faceToolText = nullptr;
    wxTextCtrl* faceDepthField = nullptr;
    wxStaticBitmap* edgePicture = nullptr;
    wxCheckBox* edgeEnable = nullptr;
    wxWindow* edgeToolButton = nullptr;
    wxStaticText* edgeToolText = nullptr;
    wxTextCtrl* edgeDistanceField = nullptr;
    wxTextCtrl* edgeDepthField = nullptr;
    wxStaticText* unitsCaption = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgFlipOp2);
};
