/*
 * Declares the command that starts the roughing flow and the dialog it edits with. The dialog
 * exchanges data only through its public `values`: the caller sets them, RunModal shows them, and
 * the caller reads them back once the dialog was accepted.
 */
#pragma once
// "roughing_toolpath": creates or edits a z-level roughing operation.

#include <string>

#include "Command.h"
#include "OperationDialog.h"
#include "RoughValues.h"

class CCMDRoughingToolpath : public CCAMCommand {
public:
    // Registers from this constructor, where virtual calls already reach this class's overrides;
    // from a base constructor they would not.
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
class RoughDialog : public OperationDialog {
public:
    RoughDialog();
    // Fills the controls from `values`, so these must be set before the call.
    bool RunModal();
    void FillControls() override;
    bool ReadControls(bool validate) override;

    // A working copy, which can change even when the dialog is then cancelled; the operation
    // itself is not touched from here.
    RoughValues values;

private:
    void FindControls(ResourceControls& find);
    std::shared_ptr<CTool> CurrentTool() const override { return values.tool; }
    void TakeTool(std::shared_ptr<CTool> tool) override;
    void OnPlungeTypeChanged(wxCommandEvent& event);
    void UpdateRampAngle();

    // The control pointers are null until FindControls has run. They do not own anything:
    // wxWidgets destroys child controls together with their window.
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
