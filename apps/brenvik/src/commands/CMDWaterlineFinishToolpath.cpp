/*
 * Plugs waterline finishing into the shared toolpath command flow: Run fills a set of hooks and
 * hands them to RunToolpathCommand. Editing copies the operation into a WaterlineValues, lets the
 * dialog work on that copy and writes it back only after the dialog is accepted. FillControls and
 * ReadControls carry the values to the controls and back, both going by values.displayMM for
 * dimensions.
 */
#include "CMDWaterlineFinishToolpath.h"

#include <cmath>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "camlib/bvOpWaterline.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kWaterlineResource = "WATERLINE_FINISH_DIALOG";

void ApplyWaterlineProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    if (std::isfinite(proposal.stepdown) && proposal.stepdown > 0)
        static_cast<bvOpWaterline&>(op).SetStepdown(Dimension::FromMM(proposal.stepdown));
}

bool EditWaterline(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& waterline = static_cast<bvOpWaterline&>(op);
    WaterlineValues values = WaterlineValuesFrom(waterline, displayMM);
    if (!RunOperationDialog<WaterlineDialog>(values))
        return false;
    // Reached only once the dialog was accepted, and before the values are written, so the user's
    // entries win over anything it sets on the same properties.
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
    hooks.applyProposal = ApplyWaterlineProposal;
    hooks.edit = EditWaterline;
    hooks.refuseInsideGuard = true;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}

WaterlineDialog::WaterlineDialog()
{
    // Runs in the constructor body, after the members' nullptr initialisers, so the pointers
    // FindControls stores are not reset.
    CreateControls(kWaterlineResource, "waterline.xrc", [this](ResourceControls& find) { FindControls(find); });
}

void WaterlineDialog::FindControls(ResourceControls& find)
{
    stepdownCtrl = find.Find<wxTextCtrl>("idStepdown");
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM");
    angleCtrl = find.Find<wxTextCtrl>("idAngle");
    fullRetractsCtrl = find.Find<wxCheckBox>("idFullRetracts");
    toolTextCtrl = find.Find<wxStaticText>("idToolText");
}

bool WaterlineDialog::RunModal()
{
    FillControls();
    return ShowWithUnits(values.displayMM);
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
    // Tested before any control is read, so a refusal here leaves the values untouched. Without
    // validate the fields are copied but not checked.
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
    // Indexed by the field number CheckWaterlineValues returns, so the order must match that
    // numbering: 3 leads to the stepdown box. Slot 0 has no text control.
    wxTextCtrl* const fields[] = {nullptr, rpmCtrl, angleCtrl, stepdownCtrl, feedrateCtrl, plungerateCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

void WaterlineDialog::TakeTool(std::shared_ptr<CTool> tool)
{
    // The proposal has to be computed first, because the next line moves tool away.
    const FeedsAndSpeeds proposal = ProposalForPickedTool(FinishingProposal, tool);
    TakeWaterlineTool(values, std::move(tool), proposal);
}
