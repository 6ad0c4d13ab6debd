#pragma once
// "roughing_toolpath": creates or edits a z-level roughing operation.

#include <string>

#include <wx/dialog.h>

#include "Command.h"
#include "RoughValues.h"

class CCMDRoughingToolpath : public CCAMCommand {
public:
    CCMDRoughingToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "roughing_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

class wxChoice;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

// The roughing dialog, laid out by the resource "ROUGH_DIALOG".
class RoughDialog : public wxDialog {
public:
    RoughDialog();
    // False when the resource lacks one of the controls; Problem names it.
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    void FillControls();
    bool ReadControls(bool validate);

    RoughValues values;

private:
    void CreateControls();
    void OnToolButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPlungeTypeChanged(wxCommandEvent& event);
    void UpdateRampAngle();

    std::wstring problem;
    wxTextCtrl* stepoverCtrl = nullptr;
    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* stockToLeaveCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* rampAngleCtrl = nullptr;
    wxChoice* contourParallelCtrl = nullptr;
    wxChoice* conformalCtrl = nullptr;
    wxChoice* climbCtrl = nullptr;
    wxChoice* plungeTypeCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
