#pragma once
// The cutout dialog, laid out by the resource "CUTOUT_DIALOG": cutting data,
// the entry (straight plunge or ramp, with its angle) and the milling direction.

#include <string>

#include <wx/dialog.h>

#include "CutoutValues.h"

class wxChoice;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class CutoutDialog : public wxDialog {
public:
    CutoutDialog();
    // False when the resource lacks one of the controls; Problem names it.
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    void WriteControls();
    bool ReadControls(bool validate);
    void EnableAngle(bool enable);

    CutoutValues values;

private:
    void CreateControls();
    void OnPlungeTypeChanged(wxCommandEvent& event);
    void OnSelectTool(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* angleCtrl = nullptr;
    wxChoice* plungeTypeCtrl = nullptr;
    wxChoice* climbCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
    wxStaticText* unitsTextCtrl = nullptr;
};
