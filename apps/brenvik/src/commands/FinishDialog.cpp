/*
 * Shows the finishing values in a dialog loaded from a resource and reads them back on OK. The
 * constructor loads the layout and finds the controls; the caller then fills the values, and
 * RunModal writes them to the controls before showing. Picking a tool reads the controls, replaces
 * the values that depend on the tool and writes everything back. Lengths and rates stay in
 * millimetres in the values, and displayMM only governs their text.
 */
#include "FinishDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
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

constexpr const char* kFinishResource = "FINISH_3D_DIALOG";

}  // namespace

bool RunRealFinishDialog(FinishValues& values) { return RunOperationDialog<FinishDialog>(values); }

FinishDialog::FinishDialog() { CreateControls(); }

void FinishDialog::CreateControls()
{
    problem = LoadOperationDialog(this, kFinishResource, "finish_3d.xrc");
    if (!problem.empty())
        return;
    ResourceControls find(this, kFinishResource);
    idFeedrate = find.Find<wxTextCtrl>("idFeedrate");
    idPlungeRate = find.Find<wxTextCtrl>("idPlungeRate");
    idRPM = find.Find<wxTextCtrl>("idRPM");
    idStepover = find.Find<wxTextCtrl>("idStepover");
    idStepdown = find.Find<wxTextCtrl>("idStepdown");
    idAngle = find.Find<wxTextCtrl>("idAngle");
    idTopOfStock = find.Find<wxCheckBox>("idTopOfStock");
    idToolText = find.Find<wxStaticText>("idToolText");
    idUnitsText = find.Find<wxStaticText>("idUnitsText");
    wxButton* toolButton = find.Find<wxButton>("idToolButton");
    wxButton* ok = find.Find<wxButton>("wxID_OK");
    wxButton* cancel = find.Find<wxButton>("wxID_CANCEL");
    // Checked before anything is bound: a control that was not found has no usable pointer. The
    // remaining methods rely on the pointers too, so IsComplete has to hold before RunModal.
    problem = find.Problem();
    if (!problem.empty())
        return;
    cancel->Bind(wxEVT_BUTTON, &FinishDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &FinishDialog::OnSelectTool, this);
    ok->Bind(wxEVT_BUTTON, &FinishDialog::OnOK, this);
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
    // Without a tool the label keeps the text it already has.
    if (values.tool)
        SetLabelText(idToolText, values.tool->GetLabel());
}

// Copies the controls into the values; with check set it also validates them and reports the first
// refusal. A missing tool is refused before any control is read, so the values then stay as they
// were. A later refusal leaves the values already overwritten with what was read.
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
    // Indexed by FinishField, so the order must match that enum: Stepover is 4 and finds
    // idStepover. Tool is 0 and has no text field to focus.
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
    // Takes over what was typed without checking it. Otherwise WriteControls would put back the
    // old angle and top-of-stock choice, which the tool's proposal does not touch.
    ReadControls(false);
    TakeFinishTool(values, tool, ProposalForPickedTool(FinishingProposal, tool));
    WriteControls();
}

void FinishDialog::OnOK(wxCommandEvent&)
{
    // A refused value keeps the dialog open for correction.
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void FinishDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
