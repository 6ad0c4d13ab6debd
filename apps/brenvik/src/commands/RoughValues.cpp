/*
 * Carries a roughing operation's settings into plain values, checks them and writes them back. The
 * stepover changes form on the way: the operation holds a length, the values a percentage tied to
 * the tool, so each conversion needs the tool that goes with it. Picking another tool replaces the
 * figures its proposal covers and leaves the rest as the user had them.
 */
#include "RoughValues.h"

#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOpRough.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

// Shared by both conversions of a length into a percentage, so loading an operation and taking a
// tool's proposal cannot differ in it.
constexpr double kStepoverWithoutTool = 50.0;

}  // namespace

RoughValues RoughValuesFrom(const bvOpRough& op, bool displayMM)
{
    RoughValues values;
    values.tool = op.GetTool();
    values.stepoverPercent = StepoverPercent(op.GetStepover().GetMM(), values.tool, kStepoverWithoutTool);
    values.stepdown = Shown(op.GetStepdown().GetMM());
    values.feedrate = Shown(op.GetFeedrate().GetMM());
    values.plungerate = Shown(op.GetPlungeRate().GetMM());
    values.stockToLeave = Shown(op.GetStockToLeave().GetMM());
    values.entryAngle = Shown(op.GetEntryAngle());
    values.rpm = op.GetRPM();
    values.contourPath = op.GetContourPath();
    values.conformal = op.GetConformal();
    // Zero is climb and any other mill type reads as not climb. A type of 2 would therefore be
    // written back as 1.
    values.climb = op.GetMillType() == 0;
    values.ramp = op.GetEnableRamping();
    values.displayMM = displayMM;
    return values;
}

void WriteRoughValues(const RoughValues& values, bvOpRough& op)
{
    op.SetTool(values.tool);
    // The figures are millimetres whatever displayMM says; here that flag only reaches the range
    // messages.
    op.SetStepdown(Dimension::FromMM(values.stepdown));
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetStockToLeave(Dimension::FromMM(values.stockToLeave));
    op.SetRPM(values.rpm);
    op.SetContourPath(values.contourPath);
    op.SetConformal(values.conformal);
    op.SetMillType(values.climb ? 0 : 1);
    op.SetEntryAngle(values.entryAngle);
    op.SetEnableRamping(values.ramp);
    op.SetStepover(Dimension::FromMM(StepoverFromPercent(values.stepoverPercent, values.tool)));
}

void TakeRoughTool(RoughValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    // Moved in before the percentage is worked out below, which measures the proposed stepover
    // against values.tool. The parameter is empty from here on.
    values.tool = std::move(tool);
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.rpm = WholeRpm(proposal.rpm);
    values.stepdown = Shown(proposal.stepdown);
    values.stepoverPercent = StepoverPercent(proposal.stepover, values.tool, kStepoverWithoutTool);
}

std::optional<FieldProblem> CheckRoughValues(const RoughValues& v)
{
    using F = RoughField;
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    // Every message is built first, then the first one present is returned, so the order of the
    // rows decides what the user hears about. With both the RPM and the feedrate out of range,
    // only the RPM is reported. Dimensions carry limits in both units, and displayMM goes along
    // with them.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
        {F::StockToLeave, DimensionRangeMessage(v.stockToLeave, v.displayMM, 0.0, kMaxStockToLeaveMM, 0.0,
                                                kMaxStockToLeaveInch, Tr("Stock To Leave"))},
        {F::Stepover,
         NumberRangeMessage(v.stepoverPercent, 1, kMinStepoverPercent, kMaxStepoverPercent, Tr("Stepover"))},
        {F::Stepdown, DimensionRangeMessage(v.stepdown, v.displayMM, kMinStepdownMM, kMaxStepdownMM,
                                            kMinStepdownInch, kMaxStepdownInch, Tr("Step Down"))},
        {F::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM, kMinRateInch,
                                            kMaxRateInch, Tr("Feedrate"))},
        {F::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch,
                                              kMaxRateInch, Tr("Plunge Rate"))},
        // Written to the operation even while a straight plunge leaves it unused.
        {F::RampAngle, NumberRangeMessage(v.entryAngle, 1, kMinEntryAngle, kMaxEntryAngle, Tr("Ramp Angle"))},
    };
    for (const auto& [field, message] : checks)
        if (message)
            return FieldProblem{static_cast<int>(field), *message};
    return std::nullopt;
}
