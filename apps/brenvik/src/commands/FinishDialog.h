#pragma once
// The 3-D finishing dialog: stepover as a percentage of the tool diameter.

#include <string>

#include <wx/dialog.h>

#include "FinishValues.h"

class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class FinishDialog : public wxDialog {
public:
    FinishDialog();
    // False when the resource lacks one of the controls; Problem names it.
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    bool ReadControls(bool check);
    void WriteControls();

    FinishValues values;

private:
    void CreateControls();
    void OnSelectTool(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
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
