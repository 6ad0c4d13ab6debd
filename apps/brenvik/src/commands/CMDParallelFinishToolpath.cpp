/*
 * Hands RunToolpathCommand the hooks with which it creates or edits a parallel finishing
 * operation, whose dialog works on a copy of the values until it is confirmed.
 */
#include "CMDParallelFinishToolpath.h"

#include <cmath>

#include "ParallelValues.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/bvOpParallelFinish.h"

namespace {

void ApplyParallelProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    // A stepover that is NaN, infinite, zero or negative is passed over, and the operation keeps
    // the one it has.
    if (std::isfinite(proposal.stepover) && proposal.stepover > 0)
        static_cast<bvOpParallelFinish&>(op).SetStepover(Dimension::FromMM(proposal.stepover));
}

bool EditParallel(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& parallel = static_cast<bvOpParallelFinish&>(op);
    ParallelValues values = ParallelValuesFrom(parallel, displayMM);
    if (!RunParallelDialog(values))
        return false;
    // After the dialog is confirmed, so a cancel leaves the operation alone, and before the write,
    // so the entered values land last.
    prepare(op);
    WriteParallelValues(values, parallel);
    return true;
}

}  // namespace

bool CCMDParallelFinishToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpParallelFinish>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpParallelFinish*>(&op) != nullptr; };
    // A new operation starts from the clearing proposal; the tool button offers the finishing one.
    hooks.propose = ClearingProposal;
    hooks.applyProposal = ApplyParallelProposal;
    hooks.edit = EditParallel;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}
