#include "ParallelDialog.h"

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "ToolpathCommandFlow.h"
#include "XrcDialogResource.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "gui/FormFields.h"

namespace {

FeedsAndSpeeds FinishingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                 const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForFinishing(machine, material, tool, false);
}

}  // namespace

bool RunRealParallelDialog(ParallelValues& values) { return RunValuesDialog<ParallelDialog>(values); }

ParallelDialog::ParallelDialog() { complete = CreateControls(); }

bool ParallelDialog::CreateControls()
{
    if (!LoadXrcDialog(this, "PARALLEL_FINISH_DIALOG", "parallel_finish.xrc"))
        return false;
    idStepover = FindXrcControl<wxTextCtrl>(this, "idStepover");
    idFeedrate = FindXrcControl<wxTextCtrl>(this, "idFeedrate");
    idPlungeRate = FindXrcControl<wxTextCtrl>(this, "idPlungeRate");
    idRPM = FindXrcControl<wxTextCtrl>(this, "idRPM");
    idAngle = FindXrcControl<wxTextCtrl>(this, "idAngle");
    idDirection = FindXrcControl<wxChoice>(this, "idDirection");
    idDontMachineTop = FindXrcControl<wxCheckBox>(this, "idDontMachineTop");
    idEnableAngle = FindXrcControl<wxCheckBox>(this, "idEnableAngle");
    idToolText = FindXrcControl<wxStaticText>(this, "idToolText");
    idUnitsText = FindXrcControl<wxStaticText>(this, "idUnitsText");
    wxWindow* toolButton = FindXrcControl<wxButton>(this, "idToolButton");
    if (!(idStepover && idFeedrate && idPlungeRate && idRPM && idAngle && idDirection && idDontMachineTop &&
          idEnableAngle && idToolText && idUnitsText && toolButton && FindWindow(wxID_OK) &&
          FindWindow(wxID_CANCEL))) {
        spdlog::error("The parallel finishing dialog's resource lacks one of its controls");
        return false;
    }
    idEnableAngle->Bind(wxEVT_CHECKBOX, &ParallelDialog::OnEnableAngle, this);
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, &ParallelDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &ParallelDialog::OnSelectTool, this);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &ParallelDialog::OnOK, this);
    return true;
}

bool ParallelDialog::RunModal()
{
    SetUnitsCaption(idUnitsText, values.displayMM);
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

bool ParallelDialog::ReadControls(bool check)
{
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
    wxTextCtrl* const fields[] = {nullptr, idRPM, idAngle, idStepover, idFeedrate, idPlungeRate};
    if (wxTextCtrl* field = fields[problem->field]) {
        field->SetFocus();
        field->SelectAll();
    }
    return false;
}

void ParallelDialog::OnEnableAngle(wxCommandEvent& event) { EnableAngle(event.IsChecked()); }

void ParallelDialog::OnSelectTool(wxCommandEvent&)
{
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    if (!tool)
        return;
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
