/*
 * Supplies the roughing-specific parts of the shared toolpath command flow, and the dialog behind
 * them. The hooks tell that flow how to make, recognise, propose for and edit a roughing
 * operation. Editing works on a RoughValues copy: the dialog shows it, reads the controls back
 * into it and checks it, and only an accepted copy is written to the operation.
 */
#include "CMDRoughingToolpath.h"

#include <cmath>

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MaterialDefinition.h"
#include "camlib/Tool.h"
#include "camlib/bvOpRough.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kRoughResource = "ROUGH_DIALOG";

// Takes over each proposed number only when it is usable; a NaN, infinite, zero or negative step
// leaves the operation's own value standing. Proposed steps are in millimetres.
void ApplyRoughProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    auto& rough = static_cast<bvOpRough&>(op);
    if (std::isfinite(proposal.stepover) && proposal.stepover > 0)
        rough.SetStepover(Dimension::FromMM(proposal.stepover));
    if (std::isfinite(proposal.stepdown) && proposal.stepdown > 0)
        rough.SetStepdown(Dimension::FromMM(proposal.stepdown));
    // The material's allowance is in inches.
    const double allowance = GetController().GetDoc()->GetMaterial().finishAllowance * 25.4;
    // Zero passes here, unlike for the steps above, because leaving no stock is a valid choice. An
    // allowance of 0.02 inch arrives as 0.508 mm.
    if (std::isfinite(allowance) && allowance >= 0)
        rough.SetStockToLeave(Dimension::FromMM(allowance));
}

// The operation stays untouched until the dialog was accepted. `prepare` runs before the values
// are written, so the user's entries win wherever both set the same thing.
bool EditRough(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& rough = static_cast<bvOpRough&>(op);
    RoughValues values = RoughValuesFrom(rough, displayMM);
    if (!RunOperationDialog<RoughDialog>(values))
        return false;
    prepare(op);
    WriteRoughValues(values, rough);
    return true;
}

}  // namespace

bool CCMDRoughingToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] {
        // Stored defaults without a milling direction, and a first use with none
        // stored, mean climb milling.
        auto op = std::make_shared<bvOpRough>();
        op->SetMillType(0);
        return op;
    };
    // The unchecked static_casts in ApplyRoughProposal and EditRough rely on the operation being a
    // bvOpRough, which this test and `make` establish.
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpRough*>(&op) != nullptr; };
    // TakeTool uses the same proposal function, so a tool picked in the dialog is judged by the
    // same rule.
    hooks.propose = ClearingProposal;
    hooks.applyProposal = ApplyRoughProposal;
    hooks.edit = EditRough;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}

RoughDialog::RoughDialog()
{
    CreateControls(kRoughResource, "rough.xrc", [this](ResourceControls& find) { FindControls(find); });
    // With a control missing from the resource, plungeTypeCtrl may be null and must not be bound.
    if (IsComplete())
        plungeTypeCtrl->Bind(wxEVT_CHOICE, &RoughDialog::OnPlungeTypeChanged, this);
}

// Pairs each control's name in the resource with the member that holds it; renaming a control in
// the resource needs the same change here.
void RoughDialog::FindControls(ResourceControls& find)
{
    stepoverCtrl = find.Find<wxTextCtrl>("idStepover", "stepoverCtrl");
    stepdownCtrl = find.Find<wxTextCtrl>("idDepthPerPass", "stepdownCtrl");
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate", "feedrateCtrl");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate", "plungerateCtrl");
    stockToLeaveCtrl = find.Find<wxTextCtrl>("idStockToLeave", "stockToLeaveCtrl");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM", "rpmCtrl");
    rampAngleCtrl = find.Find<wxTextCtrl>("idRampAngle", "rampAngleCtrl");
    contourParallelCtrl = find.Find<wxChoice>("idToolpathType", "contourParallelCtrl");
    conformalCtrl = find.Find<wxChoice>("id3D", "conformalCtrl");
    climbCtrl = find.Find<wxChoice>("idMill", "climbCtrl");
    plungeTypeCtrl = find.Find<wxChoice>("idPlungeType", "plungeTypeCtrl");
    toolTextCtrl = find.Find<wxStaticText>("idToolText", "toolTextCtrl");
}

// Filling must come first: UpdateRampAngle reads all controls back into `values`, and would
// otherwise replace them with whatever the blank resource shows.
bool RoughDialog::RunModal()
{
    FillControls();
    UpdateRampAngle();
    return ShowWithUnits(values.displayMM);
}

void RoughDialog::FillControls()
{
    SetShownNumber(stepoverCtrl, values.stepoverPercent, 1);
    SetDimensionText(stepdownCtrl, values.stepdown, values.displayMM);
    SetDimensionText(feedrateCtrl, values.feedrate, values.displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, values.displayMM, 1);
    SetDimensionText(stockToLeaveCtrl, values.stockToLeave, values.displayMM);
    SetIntegerText(rpmCtrl, values.rpm);
    SetShownNumber(rampAngleCtrl, values.entryAngle, 3);
    SetChoiceFromBool(contourParallelCtrl, values.contourPath);
    SetChoiceFromBool(conformalCtrl, values.conformal);
    SetChoiceFromBool(climbCtrl, values.climb);
    SetChoiceFromBool(plungeTypeCtrl, values.ramp);
    // Without a tool the label keeps the text it already has.
    if (values.tool)
        SetLabelText(toolTextCtrl, values.tool->GetLabel());
}

// With `validate` false it just copies the controls into `values` and returns true. With
// `validate` true a missing tool is refused before any control is read, and the other checks
// follow once all were read, so after such a refusal `values` already holds the refused entries.
bool RoughDialog::ReadControls(bool validate)
{
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetNumberFromText(stepoverCtrl, values.stepoverPercent);
    GetDimensionFromText(stepdownCtrl, values.stepdown, values.displayMM);
    GetDimensionFromText(feedrateCtrl, values.feedrate, values.displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, values.displayMM);
    GetDimensionFromText(stockToLeaveCtrl, values.stockToLeave, values.displayMM);
    values.rpm = ReadRpm(rpmCtrl);
    GetNumberFromText(rampAngleCtrl, values.entryAngle);
    GetBoolFromChoice(contourParallelCtrl, values.contourPath);
    GetBoolFromChoice(conformalCtrl, values.conformal);
    GetBoolFromChoice(climbCtrl, values.climb);
    GetBoolFromChoice(plungeTypeCtrl, values.ramp);
    if (!validate)
        return true;
    const auto refused = CheckRoughValues(values);
    if (!refused)
        return true;
    // Indexed by the field number CheckRoughValues returns, so the order here must follow its
    // numbering: field 3 leads to stepoverCtrl, for example. Number 0 has no control to point at.
    wxTextCtrl* const fields[] = {nullptr,      rpmCtrl,      stockToLeaveCtrl, stepoverCtrl,
                                  stepdownCtrl, feedrateCtrl, plungerateCtrl,   rampAngleCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

// Reads without checks, as the other fields may be half typed when the plunge type changes. The
// angle can be edited only while ramping is chosen.
void RoughDialog::UpdateRampAngle()
{
    ReadControls(false);
    rampAngleCtrl->Enable(values.ramp);
}

void RoughDialog::OnPlungeTypeChanged(wxCommandEvent&) { UpdateRampAngle(); }

// The proposal is worked out in a statement of its own because the next one moves `tool` away;
// within a single call the order of the two would not be guaranteed.
void RoughDialog::TakeTool(std::shared_ptr<CTool> tool)
{
    const FeedsAndSpeeds proposal = ProposalForPickedTool(ClearingProposal, tool);
    TakeRoughTool(values, std::move(tool), proposal);
}
