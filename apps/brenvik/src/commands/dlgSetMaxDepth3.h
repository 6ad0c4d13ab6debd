#pragma once
// "Set Max Depth": the depth typed, or half or all of the stock's height by
// one click. Shown in the interface unit; handed back in millimetres.

#include <wx/dialog.h>

#include "MaxDepthValues.h"

class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;

class dlgSetMaxDepth3 : public wxDialog {
public:
    dlgSetMaxDepth3() = default;
    dlgSetMaxDepth3(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // The stock box and the depth in millimetres; the dialog's result.
    int ShowForStock(int mmFlag, const BoundingBox& stockMM, double depthMM);
    // The depth as given while its field still shows it, else as typed.
    double GetDepthMM() const;
    bool TransferDataToWindow() override;

    void OnUseMiddle(wxCommandEvent& event);
    void OnUseBottom(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    void CreateControls();
    double FieldMM() const;  // the validator's value in millimetres

    double depth = 0;  // interface unit
    // The millimetres behind the field's shown text, which is rounded.
    double shownMM = 0;
    wxString shownText;
    int mm = 1;
    BoundingBox stockBox;  // interface unit
    wxTextCtrl* depthField = nullptr;
    wxStaticText* unitLabel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgSetMaxDepth3);
    wxDECLARE_EVENT_TABLE();
};

enum {
    ID_MAXDEPTH_MIDDLE = 10201,
    ID_MAXDEPTH_BOTTOM = 10202,
};

bool RunRealMaxDepthDialog(MaxDepthValues& values);
