/*
 * Holds a pencil operation's settings apart from the operation while they are edited.
 * PencilValuesFrom fills the copy, TakePencilTool applies a picked tool's proposal, and
 * WritePencilValues stores the result. Storing does no checking, so CheckPencilValues must have
 * found no problem before it.
 */
#include "PencilValues.h"

#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "bv/dimension.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "camlib/bvOpPencil.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

PencilValues PencilValuesFrom(const bvOpPencil& op, bool displayMM)
{
    PencilValues values;
    values.tool = op.GetTool();
    // Rates pass through Shown on the way in but not on the way out, so the operation gets back
    // exactly the numbers held here.
    values.feedrate = Shown(op.GetFeedrate().GetMM());
    values.plungerate = Shown(op.GetPlungeRate().GetMM());
    values.rpm = op.GetRPM();
    values.cutoutOnly = op.GetCutoutOnly();
    values.displayMM = displayMM;
    return values;
}

void WritePencilValues(const PencilValues& values, bvOpPencil& op)
{
    op.SetTool(values.tool);
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetRPM(values.rpm);
    op.SetCutoutOnly(values.cutoutOnly);
}

// Replaces the tool together with its rates and speed; cutoutOnly and the display unit are kept.
void TakePencilTool(PencilValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    values.tool = std::move(tool);
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.rpm = WholeRpm(proposal.rpm);
}

std::optional<FieldProblem> CheckPencilValues(const PencilValues& v)
{
    using F = PencilField;
    // A tool that fails UsableTool ends the check at once, before any number is looked at.
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    // Listed in order of report: the first entry with a message wins, and its enum value tells the
    // caller which field to point at.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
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
