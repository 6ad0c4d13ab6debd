/*
 * Common base for operations that clear stock in depth passes: it holds the cutting settings,
 * stores them as JSON and works out the pass depths. Setters here invalidate what was generated
 * before. A generator calls StartGenerate first and goes on only if it returns true, then takes
 * its levels from StockPasses.
 */
#include "camlib/OpStockPasses.h"

#include "camlib/FeedsAndSpeeds.h"
#include "camlib/ToolBuilders.h"

#include <cmath>

#include "bv/str.h"

namespace {
constexpr double kStepWhenUnset = 1.0;
}

OpStockPasses::OpStockPasses(double defaultStepdown) : stepdown(defaultStepdown)
{
    feedrate = Dimension::FromMM(1000.0);
    plungerate = Dimension::FromMM(300.0);
    tolerance = Dimension::FromMM(0.025);
    rpm = 10000;
    tool = GetDefaultTool();
}

void OpStockPasses::SetTolerance(const Dimension& value)
{
    // The value goes through ApplyMinimumTolerance and is then stored in millimetres, whatever
    // unit it came in.
    tolerance = Dimension::FromMM(ApplyMinimumTolerance(value).GetMM());
    Invalidate();
}

void OpStockPasses::SetStepdown(const Dimension& value)
{
    stepdown = value.GetMM();
    Invalidate();
}

void OpStockPasses::SetStepover(const Dimension& value)
{
    stepover = value.GetMM();
    Invalidate();
}

void OpStockPasses::SetMaxDepth(double mm)
{
    // Setting the same depth again must not throw away generated results.
    if (mm == maxDepth)
        return;
    maxDepth = mm;
    Invalidate();
}

void OpStockPasses::ApplyFeedsAndSpeeds(const MachineDefinition& machine, const MaterialDefinition& material)
{
    ApplyFeedsAndSpeeds(machine, material, tool);
}

void OpStockPasses::ApplyFeedsAndSpeeds(const MachineDefinition& machine, const MaterialDefinition& material,
                                        std::shared_ptr<CTool> withTool)
{
    // Without a tool there is nothing to base a proposal on, so every setting stays as it is.
    // Otherwise the tool is replaced along with the feeds, speed and steps proposed for it.
    if (!withTool)
        return;
    const FeedsAndSpeeds proposal = FeedsSpeedsForClearing(machine, material, withTool, false);
    SetTool(withTool);
    SetFeedrate(proposal.feedrate);
    SetPlungeRate(proposal.plungerate);
    SetRPM(static_cast<int>(proposal.rpm));
    SetStepover(proposal.stepover);
    SetStepdown(proposal.stepdown);
}

void OpStockPasses::WriteStockJSON(json_value& value) const
{
    WriteCommonJSON(value);
    WriteEnabled(value, enabled);
    WriteStepKeys(value, stepdown, stepover);
    value["entryAngle"].SetDouble(entryAngle);
    value["maxDepth"].SetDouble(maxDepth);
    WriteContours(value);
}

void OpStockPasses::ReadStockJSON(const json_value& value)
{
    ReadSharedKeys(value);
    ReadEnabled(value, enabled);
    // A step-down of 0 is one pass at the top, as the dialog takes it.
    ReadStepKeys(value, stepdown, stepover, false, ToUtf8(GetDisplayName()).c_str(), LengthRule::kNonNegative);
    ReadFiniteNumber(value, "entryAngle", entryAngle);
    // Read into a local so that the change passes through SetMaxDepth, which invalidates only if
    // the depth differs.
    double depth = maxDepth;
    if (ReadCheckedLength(value, "maxDepth", depth, LengthRule::kNonNegative))
        SetMaxDepth(depth);
    ReadContours(value);
}

DepthPasses OpStockPasses::StockPasses(const BoundingBox& box, double step) const
{
    // A non-finite step makes this call throw. A finite step of zero or less passes, and
    // kStepWhenUnset replaces it below.
    if (!std::isfinite(step))
        RequirePositiveStep(step, "step-down");
    const double top = box.max.z;
    // Passes stop at maxDepth or at the bottom of the box, whichever is higher. For a box from 0
    // to -20, a maxDepth of 6 and a step of 4, the bottom is -6 and the two passes lie at -3 and
    // -6.
    const double bottom = std::max(top - maxDepth, box.min.z);
    return DepthPasses(top, bottom, step > 0.0 ? step : kStepWhenUnset);
}

bool OpStockPasses::StartGenerate()
{
    // Old moves go before the tool is checked, so a refused start leaves no moves from earlier
    // settings.
    Invalidate();
    moves.clear();
    return HasUsableTool(tool, GetDisplayName());
}
