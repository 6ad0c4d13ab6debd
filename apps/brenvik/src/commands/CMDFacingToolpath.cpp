#include "CMDFacingToolpath.h"

#include <wx/intl.h>
#include <wx/toplevel.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "dlgFacingStockPrep.h"

namespace {

bool RunFacingDialog(FacingRequest& request)
{
    if (DialogScript<FacingRequest>())
        return DialogScript<FacingRequest>()(request);
    CdlgFacingToolpath dialog(GetMainFrameWindow(), request.windowId, request.title, wxDefaultPosition,
                              wxSize(request.width, request.height), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.displayMM = request.displayMM;
    dialog.settings = request.settings;
    if (!dialog.Run())
        return false;
    request.settings = dialog.settings;
    return true;
}

bool EditFacing(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& face = static_cast<bvOpFace&>(op);
    // The dialog shows the tolerance that OK gives; until then the operation,
    // an edited one above all, keeps its own.
    bvOpFace preview;
    preview.SetParameters(face.GetParameters());
    prepare(preview);
    FacingRequest request;
    request.settings = preview.GetParameters();
    request.displayMM = displayMM;
    request.windowId = 11000;
    request.title = wxGetTranslation("Facing Toolpath").ToStdWstring();
    request.width = 400;
    request.height = 300;
    if (!RunFacingDialog(request))
        return false;
    face.SetParameters(request.settings);
    prepare(face);
    return true;
}

}  // namespace

bool CCMDFacingToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpFace>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpFace*>(&op) != nullptr; };
    hooks.propose = ClearingProposal;
    // Tool, rates, speed, stepover and step-down come from the proposal; entry
    // angle, extra distance and depth stay as the stored defaults had them.
    hooks.applyProposal = [app, doc](CMachineOp& op, const FeedsAndSpeeds&) {
        auto& face = static_cast<bvOpFace&>(op);
        face.ApplyFeedsAndSpeeds(app->GetCurrentMachine(), doc->GetMaterial(), face.GetTool());
    };
    hooks.edit = EditFacing;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}
