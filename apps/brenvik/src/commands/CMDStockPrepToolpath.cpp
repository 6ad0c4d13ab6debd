/*
 * Supplies the parts of the stock-edge preparation command that differ from other toolpath
 * commands. Run fills a set of hooks that make, recognise, propose for and edit the operation, and
 * RunToolpathCommand drives them. The edit hook passes a StockPrepRequest through the dialog or
 * its script and writes the settings back only when that succeeds.
 */
#include "CMDStockPrepToolpath.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "dlgFacingStockPrep.h"

namespace {

constexpr int kDialogId = 11000;

bool RunStockPrepDialog(StockPrepRequest& request)
{
    // An installed script answers in place of the window, so no dialog is created.
    if (DialogScript<StockPrepRequest>())
        return DialogScript<StockPrepRequest>()(request);
    CdlgStockPrepToolpath dialog(GetMainFrameWindow(), kDialogId, wxGetTranslation("Stock Prep Toolpath"));
    dialog.displayMM = request.displayMM;
    dialog.settings = request.settings;
    if (!dialog.Run())
        return false;
    request.settings = dialog.settings;
    return true;
}

bool EditStockPrep(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    // The cast is unchecked: op must be a bvOpStockEdgePrep, the kind that Run's hooks make and
    // test for.
    auto& stock = static_cast<bvOpStockEdgePrep&>(op);
    // The request holds its own copy of the settings, so Cancel leaves the operation untouched.
    StockPrepRequest request{stock.GetSettings(), displayMM};
    if (!RunStockPrepDialog(request))
        return false;
    // The record carries the tolerance it was opened with; the job's comes after it.
    stock.SetParameters(request.settings);
    prepare(op);
    return true;
}

}  // namespace

bool CCMDStockPrepToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpStockEdgePrep>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpStockEdgePrep*>(&op) != nullptr; };
    hooks.propose = ClearingProposal;
    // The proposal passed in is ignored; the operation works out its own values from the current
    // machine, the document's material and its tool.
    hooks.applyProposal = [](CMachineOp& op, const FeedsAndSpeeds&) {
        auto& stock = static_cast<bvOpStockEdgePrep&>(op);
        CBrenvik& controller = GetController();
        stock.ApplyFeedsAndSpeeds(controller.GetCurrentMachine(), controller.GetDoc()->GetMaterial(),
                                  stock.GetTool());
    };
    hooks.edit = EditStockPrep;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}
