#pragma once
// "pencil_finish_toolpath": creates or edits a pencil finishing operation.

#include <string>

#include <wx/dialog.h>

#include "Command.h"
#include "PencilValues.h"

class CCMDPencilFinishToolpath : public CCAMCommand {
public:
    CCMDPencilFinishToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "pencil_finish_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

// The pencil dialog, laid out by the resource "PENCIL_FINISH_DIALOG".
class PencilDialog : public wxDialog {
public:
    PencilDialog();
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    void FillControls();
    bool ReadControls(bool validate);

    PencilValues values;

private:
    void CreateControls();
    void OnToolButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxCheckBox* cutoutCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
