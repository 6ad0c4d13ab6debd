/*
 * Moves finishing settings between the operation, the dialog's working copy and a picked tool's
 * proposal, and checks them before they are accepted. Stepover is a distance in the operation and
 * the proposal but a percentage in the working copy, so each transfer converts it with the tool at
 * hand. RunFinishDialog hands the working copy to a scripted runner if one is set, otherwise to
 * the real dialog.
 */
#include "FinishValues.h"

#include <cmath>

#include <wx/intl.h>

#include "FieldLimits.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOpFinish.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

FinishDialogRunner& FinishRunner()
{
    static FinishDialogRunner runner;
    return runner;
}

}  // namespace

// Defined beside the dialog class and declared here, so these values do not depend on the dialog's
// header.
bool RunRealFinishDialog(FinishValues& values);

FinishValues FinishValuesFrom(bvOpFinish& op, bool displayMM)
{
    FinishValues values;
    values.tool = op.GetTool();
    values.feedrate = op.GetFeedrate().GetMM();
    values.plungerate = op.GetPlungeRate().GetMM();
    values.rpm = op.GetRPM();
    values.stepdown = op.GetStepdown().GetMM();
    values.dontMachineTop = op.GetDontMachineTop();
    values.maxAngle = op.GetMaxAngle();
    values.displayMM = displayMM;
    // Needs values.tool to be set already; the last argument stands in when there is no tool.
    values.stepoverPercent = StepoverPercent(op.GetStepover().GetMM(), values.tool, kFinishStepoverWithoutTool);
    return values;
}

void WriteFinishValues(const FinishValues& values, bvOpFinish& op)
{
    op.SetTool(values.tool);
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetRPM(values.rpm);
    op.SetStepdown(Dimension::FromMM(values.stepdown));
    op.SetMaxAngle(values.maxAngle);
    op.SetDontMachineTop(values.dontMachineTop);
    op.SetStepover(Dimension::FromMM(StepoverFromPercent(values.stepoverPercent, values.tool)));
}

// Leaves the angle limit and the top-of-stock choice alone, since they do not come from the
// proposal.
void TakeFinishTool(FinishValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    values.tool = std::move(tool);
    values.feedrate = proposal.feedrate;
    values.plungerate = proposal.plungerate;
    // Converting a non-finite or too large double to int is undefined, so such a speed becomes 0.
    // The bound of 1e9 lies below the largest 32-bit int, and the fraction is cut off: 18000.7
    // gives 18000.
    values.rpm = std::isfinite(proposal.rpm) && std::abs(proposal.rpm) < 1e9 ? static_cast<int>(proposal.rpm) : 0;
    values.stepdown = proposal.stepdown;
    // Uses values.tool because the parameter was moved from above.
    values.stepoverPercent = StepoverPercent(proposal.stepover, values.tool, kFinishStepoverWithoutTool);
}

std::optional<FieldProblem> CheckFinishValues(const FinishValues& v)
{
    // Pairs a range message with its field number; no message means the value was accepted.
    auto field = [](FinishField f, std::optional<std::wstring> message) -> std::optional<FieldProblem> {
        if (!message)
            return std::nullopt;
        return FieldProblem{static_cast<int>(f), *message};
    };
    if (!v.tool)
        return FieldProblem{static_cast<int>(FinishField::Tool), Tr("No tool selected")};
    // Every message is worked out first, and the array order then decides which one is reported.
    // Lengths and rates pass limits for both units along with displayMM; a step-down, for
    // instance, has 0.001 to 50 mm or 0.0001 to 2 inches.
    const std::optional<FieldProblem> checks[] = {
        field(FinishField::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM,
                                                           kMinRateInch, kMaxRateInch, Tr("Feedrate"))),
        field(FinishField::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM,
                                                             kMinPlungeRateInch, kMaxRateInch, Tr("Plunge Rate"))),
        field(FinishField::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))),
        field(FinishField::Stepover, NumberRangeMessage(v.stepoverPercent, 1, kMinStepoverPercent,
                                                        kMaxStepoverPercent, Tr("Stepover"))),
        field(FinishField::Stepdown,
              DimensionRangeMessage(v.stepdown, v.displayMM, kMinStepdownMM, kMaxStepdownMM, kMinStepdownInch,
                                    kMaxStepdownInch, Tr("Depth per Pass"))),
        field(FinishField::Angle, NumberRangeMessage(v.maxAngle, 1, kMinThresholdAngle, kMaxSlopeAngle, Tr("Threshold Angle"))),
    };
    for (const auto& check : checks)
        if (check)
            return check;
    return std::nullopt;
}

void SetFinishDialogRunner(FinishDialogRunner runner) { FinishRunner() = std::move(runner); }

bool RunFinishDialog(FinishValues& values)
{
    if (FinishRunner())
        return FinishRunner()(values);
    return RunRealFinishDialog(values);
}
