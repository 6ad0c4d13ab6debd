/*
 * Shows a cutout's settings and reads them back, with the public member values as the state shared
 * with the caller. The constructor builds the window from the resource and looks up the controls.
 * RunModal then copies values into the controls and shows the dialog, and ReadControls copies the
 * edited texts back, refusing them when validation is asked for and fails. Picking a tool changes
 * values through TakeTool, not the controls.
 */
#include "CutoutDialog.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kCutoutResource = "CUTOUT_DIALOG";

}  // namespace

CutoutDialog::CutoutDialog()
{
    CreateControls(kCutoutResource, "cutout.xrc", [this](ResourceControls& find) { FindControls(find); });
    // plungeTypeCtrl starts out null and is dereferenced here, so the handler is bound only when
    // the dialog reports itself complete.
    if (IsComplete())
        plungeTypeCtrl->Bind(wxEVT_CHOICE, &CutoutDialog::OnPlungeTypeChanged, this);
}

void CutoutDialog::FindControls(ResourceControls& find)
{
    stepdownCtrl = find.Find<wxTextCtrl>("idDepthPerPass", "stepdownCtrl");
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate", "feedrateCtrl");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate", "plungerateCtrl");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM", "rpmCtrl");
    toolTextCtrl = find.Find<wxStaticText>("idToolText", "toolTextCtrl");
    angleCtrl = find.Find<wxTextCtrl>("idAngle");
    plungeTypeCtrl = find.Find<wxChoice>("idPlungeType");
    climbCtrl = find.Find<wxChoice>("idMill");
}

bool CutoutDialog::RunModal()
{
    FillControls();
    // The event handler only follows changes the user makes, so the angle field's first state has
    // to be set here from the loaded values.
    EnableAngle(values.rampEntry);
    return ShowWithUnits(values.displayMM);
}

void CutoutDialog::EnableAngle(bool enable) { angleCtrl->Enable(enable); }

void CutoutDialog::FillControls()
{
    SetDimensionText(stepdownCtrl, values.stepdown, values.displayMM);
    SetDimensionText(feedrateCtrl, values.feedrate, values.displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, values.displayMM, 1);
    SetShownNumber(angleCtrl, values.rampAngle, 1);
    SetIntegerText(rpmCtrl, values.rpm);
    SetChoiceFromBool(climbCtrl, values.climb);
    SetChoiceFromBool(plungeTypeCtrl, values.rampEntry);
    if (values.tool)
        SetLabelText(toolTextCtrl, values.tool->GetLabel());
}

bool CutoutDialog::ReadControls(bool validate)
{
    // Tested before any field is read, so a refusal for the tool leaves values as they were.
    // Without validation the texts are read whatever the tool is.
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetDimensionFromText(stepdownCtrl, values.stepdown, values.displayMM);
    GetDimensionFromText(feedrateCtrl, values.feedrate, values.displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, values.displayMM);
    GetNumberFromText(angleCtrl, values.rampAngle);
    values.rpm = ReadRpm(rpmCtrl);
    GetBoolFromChoice(climbCtrl, values.climb);
    GetBoolFromChoice(plungeTypeCtrl, values.rampEntry);
    if (!validate)
        return true;
    const auto refused = CheckCutoutValues(values);
    if (!refused)
        return true;
    // Indexed by CutoutField, so the order here must match that enum: Stepdown is 3 and gives
    // stepdownCtrl. Tool, at 0, has no text field, and the test at the top has already turned an
    // unusable tool away.
    wxTextCtrl* const fields[] = {nullptr, angleCtrl, rpmCtrl, stepdownCtrl, feedrateCtrl, plungerateCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

void CutoutDialog::OnPlungeTypeChanged(wxCommandEvent& event) { EnableAngle(event.GetSelection() != 0); }

void CutoutDialog::TakeTool(std::shared_ptr<CTool> tool)
{
    // The clearing proposal, which for a cutout is the same as the cutout's own.
    const FeedsAndSpeeds proposal = ProposalForPickedTool(ClearingProposal, tool);
    // The proposal is worked out first because the move leaves this function's pointer empty.
    TakeCutoutTool(values, std::move(tool), proposal);
}
