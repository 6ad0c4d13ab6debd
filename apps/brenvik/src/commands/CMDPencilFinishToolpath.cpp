/*
 * Creates or edits a pencil finishing operation through hooks handed to RunToolpathCommand, and
 * holds the dialog that the edit hook shows. Values travel from the operation into a PencilValues,
 * through the dialog's fields and back into the operation, which changes only after the dialog is
 * confirmed. FindControls must have filled the control pointers before FillControls or
 * ReadControls uses them.
 */
#include "CMDPencilFinishToolpath.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "camlib/bvOpPencil.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kPencilResource = "PENCIL_FINISH_DIALOG";

bool EditPencil(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& pencil = static_cast<bvOpPencil&>(op);
    PencilValues values = PencilValuesFrom(pencil, displayMM);
    if (!RunOperationDialog<PencilDialog>(values))
        return false;
    // Runs only after a confirmed dialog and before the write, so the entered values are the last
    // to reach the operation.
    prepare(op);
    WritePencilValues(values, pencil);
    return true;
}

}  // namespace

bool CCMDPencilFinishToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpPencil>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpPencil*>(&op) != nullptr; };
    hooks.propose = FinishingProposal;
    // A pencil operation takes no value of its own from the proposal, so this hook does nothing.
    hooks.applyProposal = [](CMachineOp&, const FeedsAndSpeeds&) {};
    hooks.edit = EditPencil;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}

PencilDialog::PencilDialog()
{
    CreateControls(kPencilResource, "pencil.xrc", [this](ResourceControls& find) { FindControls(find); });
}

void PencilDialog::FindControls(ResourceControls& find)
{
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM");
    cutoutCtrl = find.Find<wxCheckBox>("idCutout");
    toolTextCtrl = find.Find<wxStaticText>("idToolText");
}

bool PencilDialog::RunModal()
{
    FillControls();
    return ShowWithUnits(values.displayMM);
}

void PencilDialog::FillControls()
{
    SetDimensionText(feedrateCtrl, values.feedrate, values.displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, values.displayMM, 1);
    SetIntegerText(rpmCtrl, values.rpm);
    SetCheckBoxValue(cutoutCtrl, values.cutoutOnly);
    if (values.tool)
        SetLabelText(toolTextCtrl, values.tool->GetLabel());
}

bool PencilDialog::ReadControls(bool validate)
{
    // Without validation a missing tool is accepted and the fields are just copied into values.
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    GetDimensionFromText(feedrateCtrl, values.feedrate, values.displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, values.displayMM);
    values.rpm = ReadRpm(rpmCtrl);
    GetCheckBoxValue(cutoutCtrl, values.cutoutOnly);
    if (!validate)
        return true;
    const auto refused = CheckPencilValues(values);
    if (!refused)
        return true;
    // Indexed by the number of the refused field: 2, for example, picks the feed rate, while 0 has
    // no control to point at.
    wxTextCtrl* const fields[] = {nullptr, rpmCtrl, feedrateCtrl, plungerateCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

void PencilDialog::TakeTool(std::shared_ptr<CTool> tool)
{
    // Worked out first, because the next statement moves the tool pointer away.
    const FeedsAndSpeeds proposal = ProposalForPickedTool(FinishingProposal, tool);
    TakePencilTool(values, std::move(tool), proposal);
}
