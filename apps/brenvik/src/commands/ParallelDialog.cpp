/*
 * Edits a ParallelValues copy in a modal dialog. The constructor only loads the resource and binds
 * the handlers, so the caller must see IsComplete and fill in values before RunModal, which writes
 * them to the controls. OK reads the controls back and closes the dialog only if the checks pass.
 * Picking a tool runs the same path both ways: read the controls, take the tool's proposal, write
 * everything again.
 */
#include "ParallelDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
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

constexpr const char* kParallelResource = "PARALLEL_FINISH_DIALOG";

}  // namespace

bool RunRealParallelDialog(ParallelValues& values) { return RunOperationDialog<ParallelDialog>(values); }

ParallelDialog::ParallelDialog() { CreateControls(); }

// Stops at the first failure with problem set and no handler bound; control pointers may then be
// null, so the other methods must not be used.
void ParallelDialog::CreateControls()
{
    problem = LoadOperationDialog(this, kParallelResource, "parallel_finish.xrc");
    if (!problem.empty())
        return;
    ResourceControls find(this, kParallelResource);
    idStepover = find.Find<wxTextCtrl>("idStepover");
    idFeedrate = find.Find<wxTextCtrl>("idFeedrate");
    idPlungeRate = find.Find<wxTextCtrl>("idPlungeRate");
    idRPM = find.Find<wxTextCtrl>("idRPM");
    idAngle = find.Find<wxTextCtrl>("idAngle");
    idDirection = find.Find<wxChoice>("idDirection");
    idDontMachineTop = find.Find<wxCheckBox>("idDontMachineTop");
    idEnableAngle = find.Find<wxCheckBox>("idEnableAngle");
    idToolText = find.Find<wxStaticText>("idToolText");
    idUnitsText = find.Find<wxStaticText>("idUnitsText");
    wxButton* toolButton = find.Find<wxButton>("idToolButton");
    wxButton* ok = find.Find<wxButton>("wxID_OK");
    wxButton* cancel = find.Find<wxButton>("wxID_CANCEL");
    // Asked once after all lookups, before any of the pointers is used.
    problem = find.Problem();
    if (!problem.empty())
        return;
    idEnableAngle->Bind(wxEVT_CHECKBOX, &ParallelDialog::OnEnableAngle, this);
    cancel->Bind(wxEVT_BUTTON, &ParallelDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &ParallelDialog::OnSelectTool, this);
    ok->Bind(wxEVT_BUTTON, &ParallelDialog::OnOK, this);
}

// True only after an accepted OK. A refused OK or a tool pick has already changed values, so after
// a false result they must not be taken for the starting ones.
bool ParallelDialog::RunModal()
{
    SetUnitsCaption(idUnitsText, values.displayMM);
    // WriteControls sets the check box but not whether the angle field is enabled, so that is done
    // here.
    EnableAngle(values.limitSurfaceAngle);
    WriteControls();
    return ShowModal() == wxID_OK;
}

void ParallelDialog::EnableAngle(bool enable) { idAngle->Enable(enable); }

void ParallelDialog::WriteControls()
{
    SetNumberText(idStepover, values.stepoverPercent, 1);
    SetDimensionText(idFeedrate, values.feedrate, values.displayMM, 1);
    SetDimensionText(idPlungeRate, values.plungerate, values.displayMM, 1);
    SetIntegerText(idRPM, values.rpm);
    SetNumberText(idAngle, values.maxAngle, 3);
    // Entry 1 is direction 0.
    SetChoiceFromBool(idDirection, values.directionZero);
    SetCheckBoxValue(idEnableAngle, values.limitSurfaceAngle);
    SetCheckBoxValue(idDontMachineTop, values.dontMachineTop);
    if (values.tool)
        SetLabelText(idToolText, values.tool->GetLabel());
}

// With check off it takes the fields as they stand, without messages; with check on it also
// reports the first problem and moves the focus there.
bool ParallelDialog::ReadControls(bool check)
{
    // Tested before any field is read, so this refusal leaves values as they were.
    if (check && !values.tool) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetNumberFromText(idStepover, values.stepoverPercent);
    GetDimensionFromText(idFeedrate, values.feedrate, values.displayMM);
    GetDimensionFromText(idPlungeRate, values.plungerate, values.displayMM);
    GetIntegerFromText(idRPM, values.rpm);
    GetNumberFromText(idAngle, values.maxAngle);
    GetBoolFromChoice(idDirection, values.directionZero);
    GetCheckBoxValue(idEnableAngle, values.limitSurfaceAngle);
    GetCheckBoxValue(idDontMachineTop, values.dontMachineTop);
    if (!check)
        return true;
    const auto problem = CheckParallelValues(values);
    if (!problem)
        return true;
    GetPlatform()->Error(problem->message);
    // Indexed by ParallelField, so the order must match the enum: a Stepover problem is 3 and
    // selects idStepover. Tool is 0 and has no text field, hence the null.
    wxTextCtrl* const fields[] = {nullptr, idRPM, idAngle, idStepover, idFeedrate, idPlungeRate};
    if (wxTextCtrl* field = fields[problem->field]) {
        field->SetFocus();
        field->SelectAll();
    }
    return false;
}

// Changes the field's state only; the limit itself reaches values at the next ReadControls.
void ParallelDialog::OnEnableAngle(wxCommandEvent& event) { EnableAngle(event.IsChecked()); }

void ParallelDialog::OnSelectTool(wxCommandEvent&)
{
    // No tool returned means nothing was picked, and the dialog stays untouched.
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    if (!tool)
        return;
    // Saves typed entries such as the angle and direction, which WriteControls would otherwise
    // overwrite with old values. Unchecked, because the proposal is about to replace the rates,
    // speed and stepover anyway.
    ReadControls(false);
    TakeParallelTool(values, tool, ProposalForPickedTool(FinishingProposal, tool));
    WriteControls();
}

void ParallelDialog::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void ParallelDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
