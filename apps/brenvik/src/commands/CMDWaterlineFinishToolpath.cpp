#include "CMDWaterlineFinishToolpath.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "XrcDialogResource.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "camlib/bvOpWaterline.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kResource = "WATERLINE_FINISH_DIALOG";

FeedsAndSpeeds ClearingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForClearing(machine, material, tool, false);
}

FeedsAndSpeeds FinishingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                 const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForFinishing(machine, material, tool, false);
}

void ApplyProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    if (std::isfinite(proposal.stepdown) && proposal.stepdown > 0)
        static_cast<bvOpWaterline&>(op).SetStepdown(Dimension::FromMM(proposal.stepdown));
}

bool Edit(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& waterline = static_cast<bvOpWaterline&>(op);
    WaterlineValues values = WaterlineValuesFrom(waterline, displayMM);
    if (!RunOperationDialog<WaterlineDialog>(values))
        return false;
    prepare(op);
    WriteWaterlineValues(values, waterline);
    return true;
}

}  // namespace

bool CCMDWaterlineFinishToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpWaterline>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpWaterline*>(&op) != nullptr; };
    hooks.propose = ClearingProposal;
    hooks.applyProposal = ApplyProposal;
    hooks.edit = Edit;
    hooks.refuseInsideGuard = true;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}

WaterlineDialog::WaterlineDialog() { CreateControls(); }

void WaterlineDialog::CreateControls()
{
    problem = LoadOperationDialog(this, kResource, "waterline.xrc");
    if (!problem.empty())
        return;
    ResourceControls find(this, kResource);
    stepdownCtrl = find.Find<wxTextCtrl>("idStepdown");
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM");
    angleCtrl = find.Find<wxTextCtrl>("idAngle");
    fullRetractsCtrl = find.Find<wxCheckBox>("idFullRetracts");
    toolTextCtrl = find.Find<wxStaticText>("idToolText");
    wxButton* toolButton = find.Find<wxButton>("idToolButton");
    wxButton* ok = find.Find<wxButton>("wxID_OK");
    wxButton* cancel = find.Find<wxButton>("wxID_CANCEL");
    find.Find<wxStaticText>("idUnitsText");
    problem = find.Problem();
    if (!problem.empty())
        return;
    cancel->Bind(wxEVT_BUTTON, &WaterlineDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &WaterlineDialog::OnToolButton, this);
    ok->Bind(wxEVT_BUTTON, &WaterlineDialog::OnOK, this);
}

bool WaterlineDialog::RunModal()
{
    SetUnitsCaption(FindWindow(XRCID("idUnitsText")), values.displayMM);
    FillControls();
    return ShowModal() == wxID_OK;
}

void WaterlineDialog::FillControls()
{
    SetDimensionText(stepdownCtrl, values.stepdown, values.displayMM);
    SetDimensionText(feedrateCtrl, values.feedrate, values.displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, values.displayMM, 1);
    SetIntegerText(rpmCtrl, values.rpm);
    SetShownNumber(angleCtrl, values.angle, 3);
    SetCheckBoxValue(fullRetractsCtrl, values.fullRetracts);
    if (values.tool)
        SetLabelText(toolTextCtrl, values.tool->GetLabel());
}

bool WaterlineDialog::ReadControls(bool validate)
{
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetDimensionFromText(stepdownCtrl, values.stepdown, values.displayMM);
    GetDimensionFromText(feedrateCtrl, values.feedrate, values.displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, values.displayMM);
    values.rpm = ReadRpm(rpmCtrl);
    GetNumberFromText(angleCtrl, values.angle);
    GetCheckBoxValue(fullRetractsCtrl, values.fullRetracts);
    if (!validate)
        return true;
    const auto refused = CheckWaterlineValues(values);
    if (!refused)
        return true;
    wxTextCtrl* const fields[] = {nullptr, rpmCtrl, angleCtrl, stepdownCtrl, feedrateCtrl, plungerateCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

void WaterlineDialog::OnToolButton(wxCommandEvent&)
{
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    if (!tool)
        return;
    ReadControls(false);
    TakeWaterlineTool(values, tool, ProposalForPickedTool(FinishingProposal, tool));
    FillControls();
}

void WaterlineDialog::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void WaterlineDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
