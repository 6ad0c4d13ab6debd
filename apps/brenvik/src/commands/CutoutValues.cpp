/*
 * Carries a cutout's settings from the operation to the dialog's working copy and back, and checks
 * them in between. Lengths and rates stay in millimetres throughout; displayMM only selects how a
 * range is judged and worded. CutoutValuesFrom fills the copy, TakeCutoutTool overwrites part of
 * it when another tool is picked, CheckCutoutValues names the first bad value, and
 * WriteCutoutValues stores the copy without checking it again.
 */
#include "CutoutValues.h"

#include <utility>

#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOp2D.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

CutoutValues CutoutValuesFrom(bvOp2D& op, bool displayMM)
{
    CutoutValues values;
    values.tool = op.GetTool();
    values.stepdown = Shown(op.GetStepdown().GetMM());
    values.feedrate = Shown(op.GetFeedrate().GetMM());
    values.plungerate = Shown(op.GetPlungeRate().GetMM());
    values.rpm = op.GetRPM();
    values.rampAngle = Shown(op.GetRampAngle());
    values.rampEntry = op.GetRampEntry();
    values.climb = op.GetClimb();
    values.displayMM = displayMM;
    return values;
}

void WriteCutoutValues(const CutoutValues& values, bvOp2D& op)
{
    op.SetTool(values.tool);
    op.SetStepdown(Dimension::FromMM(values.stepdown));
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    // The working copy has no ramp rate and none is read from the operation, so writing replaces
    // the one it held: confirmed with a feed of 800 mm/min, a ramp rate of 300 becomes 800.
    op.SetRampRate(Dimension::FromMM(values.feedrate));
    op.SetRPM(values.rpm);
    op.SetRampAngle(values.rampAngle);
    op.SetRampEntry(values.rampEntry);
    op.SetClimb(values.climb);
}

void TakeCutoutTool(CutoutValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    values.tool = std::move(tool);
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.rpm = WholeRpm(proposal.rpm);
    values.stepdown = Shown(proposal.stepdown);
}

std::optional<FieldProblem> CheckCutoutValues(const CutoutValues& v)
{
    using F = CutoutField;
    // Returns ahead of the range checks, so a missing tool is reported even when numbers are wrong
    // too.
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    // The angle is checked even while a straight plunge leaves it unused: it is
    // still written to the operation.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::Angle, NumberRangeMessage(v.rampAngle, 1, kMinCutoutAngle, kMaxCutoutAngle, Tr("Angle"))},
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
        {F::Stepdown, DimensionRangeMessage(v.stepdown, v.displayMM, kMinStepdownMM, kMaxStepdownMM,
                                            kMinStepdownInch, kMaxStepdownInch, Tr("Step Down"))},
        {F::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM, kMinRateInch,
                                            kMaxRateInch, Tr("Feedrate"))},
        {F::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch,
                                              kMaxRateInch, Tr("Plunge Rate"))},
    };
    // The order of the array decides which problem is told: with both the angle and the RPM out of
    // range, only the angle is named. The field goes out as its enum number, which the dialog uses
    // as an index to find the control.
    for (const auto& [field, message] : checks)
        if (message)
            return FieldProblem{static_cast<int>(field), *message};
    return std::nullopt;
}
