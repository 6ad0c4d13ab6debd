#pragma once
// "pencil_finish_toolpath": creates or edits a pencil finishing operation.

#include <string>

#include "Command.h"
#include "OperationDialog.h"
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
class wxStaticText;
class wxTextCtrl;

// The pencil dialog, laid out by the resource "PENCIL_FINISH_DIALOG".
class PencilDialog : public OperationDialog {
public:
    PencilDialog();
    bool RunModal();
    void FillControls() override;
    bool ReadControls(bool validate) override;

    PencilValues values;

private:
    void FindControls(ResourceControls& find);
    std::shared_ptr<CTool> CurrentTool() const override { return values.tool; }
    void TakeTool(std::shared_ptr<CTool> tool) override;

    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxCheckBox* cutoutCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
