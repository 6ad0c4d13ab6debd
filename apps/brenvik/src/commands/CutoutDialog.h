#pragma once
// The cutout dialog, laid out by the resource "CUTOUT_DIALOG": cutting data,
// the entry (straight plunge or ramp, with its angle) and the milling direction.

#include <memory>

#include "CutoutValues.h"
#include "OperationDialog.h"

class ResourceControls;
class wxChoice;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class CutoutDialog : public OperationDialog {
public:
    CutoutDialog();
    bool RunModal();
    void FillControls() override;
    bool ReadControls(bool validate) override;
    void EnableAngle(bool enable);

    CutoutValues values;

private:
    void FindControls(ResourceControls& find);
    void OnPlungeTypeChanged(wxCommandEvent& event);
    std::shared_ptr<CTool> CurrentTool() const override { return values.tool; }
    void TakeTool(std::shared_ptr<CTool> tool) override;

    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxTextCtrl* angleCtrl = nullptr;
    wxChoice* plungeTypeCtrl = nullptr;
    wxChoice* climbCtrl = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
};
