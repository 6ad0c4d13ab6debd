/*
 * Moves a waterline operation's settings into a plain struct that a dialog can edit, and back
 * again. A newly picked tool can overwrite the cutting values in between, and a separate check
 * finds the first value out of range. Lengths and rates stay in millimetres throughout; displayMM
 * serves only the range messages. Writing back checks nothing, so the check has to come first.
 */
#include "WaterlineValues.h"

#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOpWaterline.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

WaterlineValues WaterlineValuesFrom(const bvOpWaterline& op, bool displayMM)
{
    WaterlineValues values;
    values.tool = op.GetTool();
    values.stepdown = Shown(op.GetStepdown().GetMM());
    values.feedrate = Shown(op.GetFeedrate().GetMM());
    values.plungerate = Shown(op.GetPlungeRate().GetMM());
    values.angle = Shown(op.GetMinAngle());
    values.rpm = op.GetRPM();
    values.fullRetracts = op.GetFullRetractsOnly();
    values.displayMM = displayMM;
    return values;
}

void WriteWaterlineValues(const WaterlineValues& values, bvOpWaterline& op)
{
    op.SetTool(values.tool);
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetRPM(values.rpm);
    op.SetStepdown(Dimension::FromMM(values.stepdown));
    op.SetMinAngle(values.angle);
    op.SetFullRetractsOnly(values.fullRetracts);
    op.SetEnableArcFit(false);
}

// Replaces the tool, both rates, the speed and the stepdown. The angle, the retract choice and the
// display unit keep what the user had set.
void TakeWaterlineTool(WaterlineValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    values.tool = std::move(tool);
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.rpm = WholeRpm(proposal.rpm);
    values.stepdown = Shown(proposal.stepdown);
}

std::optional<FieldProblem> CheckWaterlineValues(const WaterlineValues& v)
{
    using F = WaterlineField;
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    // The table's order decides what is reported: every message is worked out, but the loop
    // returns the first one present. With both RPM and Feedrate out of range, only RPM is named.
    // The plunge rate has its own lower limit and shares the feedrate's upper one.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
        {F::Angle, NumberRangeMessage(v.angle, 1, kMinSlopeAngle, kMaxSlopeAngle, Tr("Angle"))},
        {F::Stepdown, DimensionRangeMessage(v.stepdown, v.displayMM, kMinWaterlineStepdownMM, kMaxWaterlineStepdownMM,
                                            kMinWaterlineStepdownInch, kMaxWaterlineStepdownInch, Tr("Step Down"))},
        {F::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM, kMinRateInch,
                                            kMaxRateInch, Tr("Feedrate"))},
        {F::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch,
                                              kMaxRateInch, Tr("Plunge Rate"))},
    };
    for (const auto& [field, message] : checks)
        if (message)
            return FieldProblem{static_cast<int>(field), *message};
    return std::nullopt;
}
