#pragma once
// "waterline_finish_toolpath": creates or edits a waterline finishing operation.

#include <string>

#include "Command.h"
#include "OperationDialog.h"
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
class wxStaticText;
class wxTextCtrl;

// The waterline dialog, laid out by the resource "WATERLINE_FINISH_DIALOG".
class WaterlineDialog : public OperationDialog {
public:
    WaterlineDialog();
    bool RunModal();
    void FillControls() override;
    bool ReadControls(bool validate) override;

    WaterlineValues values;

private:
    void FindControls(ResourceControls& find);
    std::shared_ptr<CTool> CurrentTool() const override { return values.tool; }
    void TakeTool(std::shared_ptr<CTool> tool) override;

    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* angleCtrl = nullptr;
    wxCheckBox* fullRetractsCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
