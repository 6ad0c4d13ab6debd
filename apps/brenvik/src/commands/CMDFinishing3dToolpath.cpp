/*
 * Supplies the finishing-specific steps that the shared toolpath command flow calls through hooks.
 * Run only fills the hooks and hands over, and the static casts in the callbacks rely on the flow
 * passing them bvOpFinish operations.
 */
#include "CMDFinishing3dToolpath.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "FinishValues.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/bvOpFinish.h"

namespace {

constexpr double kDefaultThresholdAngle = 45.0;

void ApplyFinishProposal(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    auto& finish = static_cast<bvOpFinish&>(op);
    // A proposal that is NaN, infinite, zero or negative leaves the operation's own value in
    // place, here and for the stepdown.
    if (std::isfinite(proposal.stepover) && proposal.stepover > 0)
        finish.SetStepover(Dimension::FromMM(proposal.stepover));
    if (std::isfinite(proposal.stepdown) && proposal.stepdown > 0)
        finish.SetStepdown(Dimension::FromMM(proposal.stepdown));
    // Stored defaults may carry an angle the dialog itself would refuse.
    const double angle = finish.GetMaxAngle();
    // Both ends are accepted: 1 and 89 stay, while 0.5, 89.5 or NaN become 45.
    if (!(std::isfinite(angle) && angle >= 1.0 && angle <= 89.0)) {
        spdlog::warn("The stored threshold angle {} was out of range; {} is used", angle, kDefaultThresholdAngle);
        finish.SetMaxAngle(kDefaultThresholdAngle);
    }
}

void ForceFinish(CMachineOp& op)
{
    auto& finish = static_cast<bvOpFinish&>(op);
    finish.SetFinishType(0);
    finish.SetDirection(0);
}

bool EditFinish(CMachineOp& op, bool displayMM, const std::function<void(CMachineOp&)>& prepare)
{
    auto& finish = static_cast<bvOpFinish&>(op);
    FinishValues values = FinishValuesFrom(finish, displayMM);
    if (!RunFinishDialog(values))
        return false;
    // Reached only once the dialog is accepted. The values are written after prepare, so the
    // user's entries win over anything prepare sets.
    prepare(op);
    WriteFinishValues(values, finish);
    return true;
}

}  // namespace

bool CCMDFinishing3dToolpath::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    ToolpathCommandHooks hooks;
    hooks.make = [] { return std::make_shared<bvOpFinish>(); };
    hooks.isKind = [](const CMachineOp& op) { return dynamic_cast<const bvOpFinish*>(&op) != nullptr; };
    hooks.propose = FinishingProposal;
    hooks.applyProposal = ApplyFinishProposal;
    hooks.force = ForceFinish;
    hooks.edit = EditFinish;
    return RunToolpathCommand(*this, app, doc, args, hooks);
}
