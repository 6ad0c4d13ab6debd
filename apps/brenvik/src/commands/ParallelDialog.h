#pragma once
// The parallel finishing dialog: stepover as a percentage of the tool diameter,
// an optional surface angle limit and the raster direction.

#include <string>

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
    // False when the resource lacks one of the controls; Problem names it.
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    bool ReadControls(bool check);
    void WriteControls();
    void EnableAngle(bool enable);

    ParallelValues values;

private:
    void CreateControls();
    void OnEnableAngle(wxCommandEvent& event);
    void OnSelectTool(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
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
