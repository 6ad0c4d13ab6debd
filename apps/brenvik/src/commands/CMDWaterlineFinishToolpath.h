#pragma once
// "waterline_finish_toolpath": creates or edits a waterline finishing operation.

#include <string>

#include <wx/dialog.h>

#include "Command.h"
#include "WaterlineValues.h"

class CCMDWaterlineFinishToolpath : public CCAMCommand {
public:
    CCMDWaterlineFinishToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "waterline_finish_toolpath"; }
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

// The waterline dialog, laid out by the resource "WATERLINE_FINISH_DIALOG".
class WaterlineDialog : public wxDialog {
public:
    WaterlineDialog();
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    bool RunModal();
    void FillControls();
    bool ReadControls(bool validate);

    WaterlineValues values;

private:
    void CreateControls();
    void OnToolButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* angleCtrl = nullptr;
    wxCheckBox* fullRetractsCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
