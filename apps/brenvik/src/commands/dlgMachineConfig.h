#pragma once
// The dialog in which the user enters or changes one machine: its name, the
// spindle's power, speed range and rounding step, the maximum feed rate and the
// travel of the three axes. Feed and travel are shown and typed in the
// interface unit; the record always holds millimetres.

#include <wx/dialog.h>

#include "camlib/MachineDefinition.h"

class wxStaticText;
class wxTextCtrl;

class dlgMachineConfig : public wxDialog {
public:
    dlgMachineConfig();
    dlgMachineConfig(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Fills the fields from `machine` and `displayMM`, then shows the dialog:
    // wxID_OK once every value was accepted, wxID_CANCEL otherwise.
    int ShowModal() override;
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* nameText = nullptr;
    wxTextCtrl* powerText = nullptr;
    wxTextCtrl* minRPMText = nullptr;
    wxTextCtrl* maxRPMText = nullptr;
    wxTextCtrl* roundRPMText = nullptr;
    wxTextCtrl* maxFeedrateText = nullptr;
    wxStaticText* feedrateUnitLabel = nullptr;
    wxTextCtrl* xTravelText = nullptr;
    wxStaticText* xUnitLabel = nullptr;
    wxTextCtrl* yTravelText = nullptr;
    wxStaticText* yUnitLabel = nullptr;
    wxTextCtrl* zTravelText = nullptr;
    wxStaticText* zUnitLabel = nullptr;

    MachineDefinition machine;
    bool displayMM = true;

private:
    void CreateControls();
    void WriteControls();
    void ReadControls();

    wxDECLARE_DYNAMIC_CLASS(dlgMachineConfig);
};
