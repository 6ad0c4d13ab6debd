/*
 * Carries a parallel finishing operation's settings to the dialog and back. ParallelValuesFrom
 * fills the copy, RunParallelDialog lets it be edited, and WriteParallelValues stores it without
 * checking, so CheckParallelValues has to pass first. Rates stay in mm/min throughout, while the
 * stepover is a length in the operation and a percentage in the copy, converted with the tool held
 * beside it.
 */
#include "ParallelValues.h"

#include <cmath>

#include <wx/intl.h>

#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

// A local static exists from its first use, so a runner can be set even while other globals are
// still being initialised.
ParallelDialogRunner& ParallelRunner()
{
    static ParallelDialogRunner runner;
    return runner;
}

}  // namespace

// Defined in ParallelDialog.cpp and declared by hand here, so a change of signature must be made
// in both places.
bool RunRealParallelDialog(ParallelValues& values);

ParallelValues ParallelValuesFrom(bvOpParallelFinish& op, bool displayMM)
{
    ParallelValues values;
    values.tool = op.GetTool();
    values.feedrate = op.GetFeedrate().GetMM();
    values.plungerate = op.GetPlungeRate().GetMM();
    values.rpm = op.GetRPM();
    values.dontMachineTop = op.GetDontMachineTop();
    values.maxAngle = op.GetMaxAngle();
    values.limitSurfaceAngle = op.GetLimitSurfaceAngle();
    values.directionZero = op.GetDirection() == 0;
    values.displayMM = displayMM;
    // Needs values.tool, which is therefore filled in first.
    values.stepoverPercent = StepoverPercent(op.GetStepover().GetMM(), values.tool, kParallelStepoverWithoutTool);
    return values;
}

void WriteParallelValues(const ParallelValues& values, bvOpParallelFinish& op)
{
    op.SetTool(values.tool);
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetRPM(values.rpm);
    op.SetDontMachineTop(values.dontMachineTop);
    op.SetMaxAngle(values.maxAngle);
    op.SetLimitSurfaceAngle(values.limitSurfaceAngle);
    // The copy knows two directions, so an operation opened with direction 2 is stored as 1.
    op.SetDirection(values.directionZero ? 0 : 1);
    op.SetStepover(Dimension::FromMM(StepoverFromPercent(values.stepoverPercent, values.tool)));
}

// The proposal must be the one made for this tool: its stepover length becomes a percentage of the
// new tool, not the old. Angle, direction and the check box settings stay.
void TakeParallelTool(ParallelValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    values.tool = std::move(tool);
    values.feedrate = proposal.feedrate;
    values.plungerate = proposal.plungerate;
    // Converting a double that does not fit an int is undefined, so a speed that is not finite or
    // reaches 1e9 becomes 0. Otherwise the fraction is dropped: 18000.7 gives 18000.
    values.rpm = std::isfinite(proposal.rpm) && std::abs(proposal.rpm) < 1e9 ? static_cast<int>(proposal.rpm) : 0;
    values.stepoverPercent = StepoverPercent(proposal.stepover, values.tool, kParallelStepoverWithoutTool);
}

std::optional<FieldProblem> CheckParallelValues(const ParallelValues& v)
{
    // Pairs a message with its field's number, which the dialog uses as an index; no message stays
    // no problem.
    auto field = [](ParallelField f, std::optional<std::wstring> message) -> std::optional<FieldProblem> {
        if (!message)
            return std::nullopt;
        return FieldProblem{static_cast<int>(f), *message};
    };
    if (!v.tool)
        return FieldProblem{static_cast<int>(ParallelField::Tool), Tr("No tool selected")};
    // All messages are worked out first, then the earliest in this order is reported, so a bad RPM
    // hides a bad feedrate until it is corrected.
    const std::optional<FieldProblem> checks[] = {
        field(ParallelField::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))),
        // Kept by the operation while the limit is off, so still a number then.
        field(ParallelField::Angle, (v.limitSurfaceAngle ? NumberRangeMessage : FiniteNumberMessage)(
                                        v.maxAngle, 1, kMinSlopeAngle, kMaxSlopeAngle, Tr("Angle"))),
        field(ParallelField::Stepover, NumberRangeMessage(v.stepoverPercent, 1, kMinStepoverPercent,
                                                          kMaxStepoverPercent, Tr("Stepover"))),
        field(ParallelField::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM,
                                                             kMinRateInch, kMaxRateInch, Tr("Feedrate"))),
        field(ParallelField::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM,
                                                               kMinPlungeRateInch, kMaxRateInch, Tr("Plunge Rate"))),
    };
    for (const auto& check : checks)
        if (check)
            return check;
    return std::nullopt;
}

void SetParallelDialogRunner(ParallelDialogRunner runner) { ParallelRunner() = std::move(runner); }

// An installed runner replaces the dialog completely, and its result is passed on unchanged.
bool RunParallelDialog(ParallelValues& values)
{
    if (ParallelRunner())
        return ParallelRunner()(values);
    return RunRealParallelDialog(values);
}
