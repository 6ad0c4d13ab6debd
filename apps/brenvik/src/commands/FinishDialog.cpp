#include "FinishDialog.h"

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/checkbox.h>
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

bool RunRealFinishDialog(FinishValues& values) { return RunValuesDialog<FinishDialog>(values); }

FinishDialog::FinishDialog() { complete = CreateControls(); }

bool FinishDialog::CreateControls()
{
    if (!LoadXrcDialog(this, "FINISH_3D_DIALOG", "finish_3d.xrc"))
        return false;
    idFeedrate = FindXrcControl<wxTextCtrl>(this, "idFeedrate");
    idPlungeRate = FindXrcControl<wxTextCtrl>(this, "idPlungeRate");
    idRPM = FindXrcControl<wxTextCtrl>(this, "idRPM");
    idStepover = FindXrcControl<wxTextCtrl>(this, "idStepover");
    idStepdown = FindXrcControl<wxTextCtrl>(this, "idStepdown");
    idAngle = FindXrcControl<wxTextCtrl>(this, "idAngle");
    idTopOfStock = FindXrcControl<wxCheckBox>(this, "idTopOfStock");
    idToolText = FindXrcControl<wxStaticText>(this, "idToolText");
    idUnitsText = FindXrcControl<wxStaticText>(this, "idUnitsText");
    wxWindow* toolButton = FindXrcControl<wxButton>(this, "idToolButton");
    if (!(idFeedrate && idPlungeRate && idRPM && idStepover && idStepdown && idAngle && idTopOfStock && idToolText &&
          idUnitsText && toolButton && FindWindow(wxID_OK) && FindWindow(wxID_CANCEL))) {
        spdlog::error("The 3-D finishing dialog's resource lacks one of its controls");
        return false;
    }
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, &FinishDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &FinishDialog::OnSelectTool, this);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &FinishDialog::OnOK, this);
    return true;
}

bool FinishDialog::RunModal()
{
    SetUnitsCaption(idUnitsText, values.displayMM);
    WriteControls();
    return ShowModal() == wxID_OK;
}

void FinishDialog::WriteControls()
{
    SetDimensionText(idFeedrate, values.feedrate, values.displayMM, 1);
    SetDimensionText(idPlungeRate, values.plungerate, values.displayMM, 1);
    SetIntegerText(idRPM, values.rpm);
    SetNumberText(idStepover, values.stepoverPercent, 1);
    SetDimensionText(idStepdown, values.stepdown, values.displayMM);
    SetNumberText(idAngle, values.maxAngle, 1);
    SetCheckBoxValue(idTopOfStock, values.dontMachineTop);
    if (values.tool)
        SetLabelText(idToolText, values.tool->GetLabel());
}

bool FinishDialog::ReadControls(bool check)
{
    if (check && !values.tool) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetDimensionFromText(idFeedrate, values.feedrate, values.displayMM);
    GetDimensionFromText(idPlungeRate, values.plungerate, values.displayMM);
    GetIntegerFromText(idRPM, values.rpm);
    GetNumberFromText(idStepover, values.stepoverPercent);
    GetDimensionFromText(idStepdown, values.stepdown, values.displayMM);
    GetNumberFromText(idAngle, values.maxAngle);
    GetCheckBoxValue(idTopOfStock, values.dontMachineTop);
    if (!check)
        return true;
    const auto problem = CheckFinishValues(values);
    if (!problem)
        return true;
    GetPlatform()->Error(problem->message);
    wxTextCtrl* const fields[] = {nullptr, idFeedrate, idPlungeRate, idRPM, idStepover, idStepdown, idAngle};
    if (wxTextCtrl* field = fields[problem->field]) {
        field->SetFocus();
        field->SelectAll();
    }
    return false;
}

void FinishDialog::OnSelectTool(wxCommandEvent&)
{
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    if (!tool)
        return;
    ReadControls(false);
    TakeFinishTool(values, tool, ProposalForPickedTool(FinishingProposal, tool));
    WriteControls();
}

void FinishDialog::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void FinishDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
