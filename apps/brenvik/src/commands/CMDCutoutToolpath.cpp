/*
 * Supplies the cutout's own steps as hooks for the shared toolpath flow: making the operation,
 * recognising it, proposing feeds, applying them, forcing fixed settings and running the dialog.
 * RunToolpathCommand gets them with the arguments and decides when each one runs. The hooks that
 * change an operation receive it as its base class and cast without a check, so they may only be
 * handed a bvOp2D, the type that `make` creates and `isKind` tests for.
 */
#include "CMDCutoutToolpath.h"

#include <cmath>

#include "CutoutDialog.h"
#include "CutoutValues.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/bvOp2D.h"

namespace {

constexpr double kNewRampAngle = 3.0;

FeedsAndSpeeds Propose(const MachineDefinition& machine, const MaterialDefinition& material,
                       const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForCutout(machine, material, tool, false);
}

// Every new cutout ramps in at 3 degrees, whatever the last one was set to.
void ApplyCutoutProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    auto& cutout = static_cast<bvOp2D&>(op);
    // A proposal that is NaN, infinite, zero or negative leaves the stepdown as it was.
    if (std::isfinite(proposal.stepdown) && proposal.stepdown > 0)
        cutout.SetStepdown(Dimension::FromMM(proposal.stepdown));
    cutout.SetRampAngle(kNewRampAngle);
    cutout.SetRampEntry(true);
}

// The cutout's moves are never arc-fitted and always link with short retracts;
// the ramp runs at the feed rate.
void ForceCutout(CMachineOp& op)
{
    auto& cutout = static_cast<bvOp2D&>(op);
    cutout.SetEnableArcFit(false);
    cutout.SetRampRate(cutout.GetFeedrate());
    cutout.SetFullRetractsOnly(false);
}

bool EditCutout(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& cutout = static_cast<bvOp2D&>(op);
    CutoutValues values = CutoutValuesFrom(cutout, displayMM);
    if (!RunOperationDialog<CutoutDialog>(values))
        return false;
    // Runs only after the dialog is confirmed, and before the dialog's values are written, so
    // where both set the same field the user's figure stands.
    prepare(op);
    WriteCutoutValues(values, cutout);
    return true;
}

}  // namespace

bool CCMDCutoutToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOp2D>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOp2D*>(&op) != nullptr; };
    hooks.propose = Propose;
    hooks.applyProposal = ApplyCutoutProposal;
    hooks.force = ForceCutout;
    hooks.edit = EditCutout;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}
