#pragma once
// The 3-D finishing dialog: stepover as a percentage of the tool diameter.

#include <wx/dialog.h>

#include "FinishValues.h"

class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class FinishDialog : public wxDialog {
public:
    FinishDialog();
    // False when the resource lacks one of the controls; the dialog is then unusable.
    bool IsComplete() const { return complete; }
    bool RunModal();
    bool ReadControls(bool check);
    void WriteControls();

    FinishValues values;

private:
    bool CreateControls();
    void OnSelectTool(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    bool complete = false;
    wxTextCtrl* idFeedrate = nullptr;
    wxTextCtrl* idPlungeRate = nullptr;
    wxTextCtrl* idRPM = nullptr;
    wxTextCtrl* idStepover = nullptr;
    wxTextCtrl* idStepdown = nullptr;
    wxTextCtrl* idAngle = nullptr;
    wxCheckBox* idTopOfStock = nullptr;
    wxStaticText* idToolText = nullptr;
    wxStaticText* idUnitsText = nullptr;
};
