#pragma once
// The parallel finishing dialog: stepover as a percentage of the tool diameter,
// an optional surface angle limit and the raster direction.

#include <wx/dialog.h>

#include "ParallelValues.h"

class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class ParallelDialog : public wxDialog {
public:
    ParallelDialog();
    // False when the resource lacks one of the controls; the dialog is then unusable.
    bool IsComplete() const { return complete; }
    bool RunModal();
    bool ReadControls(bool check);
    void WriteControls();
    void EnableAngle(bool enable);

    ParallelValues values;

private:
    bool CreateControls();
    void OnEnableAngle(wxCommandEvent& event);
    void OnSelectTool(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    bool complete = false;
    wxTextCtrl* idStepover = nullptr;
    wxTextCtrl* idFeedrate = nullptr;
    wxTextCtrl* idPlungeRate = nullptr;
    wxTextCtrl* idRPM = nullptr;
    wxTextCtrl* idAngle = nullptr;
    wxChoice* idDirection = nullptr;
    wxCheckBox* idDontMachineTop = nullptr;
    wxCheckBox* idEnableAngle = nullptr;
    wxStaticText* idToolText = nullptr;
    wxStaticText* idUnitsText = nullptr;
};
