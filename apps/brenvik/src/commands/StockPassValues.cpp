/*
 * Gives the facing and stock-edge dialogs one working set of values: it is filled from either
 * operation's record, edited, checked, and written back. Edits touch only the working copy, so a
 * record stays as it was until WriteStockPassValues is called. The stepover is held in millimetres
 * while the user works in percent of the tool's diameter, so every conversion between the two
 * depends on the tool held in the values at that moment. CheckStockPassValues only reports a
 * problem and changes nothing, so it has to run before the values are written.
 */
#include "StockPassValues.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/Tool.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

constexpr double kPercentWithoutTool = 50.0;
constexpr double kMaxDistanceMM = kMaxStockPassDistanceMM, kMaxDistanceInch = kMaxStockPassDistanceInch;
constexpr double kMaxDepthMM = kMaxStockPassDepthMM, kMaxDepthInch = kMaxStockPassDepthInch;
// Dressing the stock may take no step down (a single pass at the top) and a
// plunge rate of 0, which plunges at the feedrate: both ranges start at 0.
constexpr double kMaxPassStepdownMM = kMaxStockPassStepdownMM, kMaxPassStepdownInch = kMaxStockPassStepdownInch;

// Works for both record types because it reads only fields they name alike; the distance has a
// different name in each, so the two overloads below add it.
template <class Record>
StockPassValues CommonFrom(const Record& record)
{
    StockPassValues values;
    values.tool = record.tool;
    values.feedrate = Shown(record.feedrate);
    values.plungerate = Shown(record.plungerate);
    values.rpm = record.rpm;
    values.stepover = Shown(record.stepover);
    values.stepdown = Shown(record.stepdown);
    values.maxDepth = Shown(record.maxDepth);
    return values;
}

// Copies the values as they stand, with no range check or rounding of its own.
template <class Record>
void CommonTo(const StockPassValues& values, Record& record)
{
    record.tool = values.tool;
    record.feedrate = values.feedrate;
    record.plungerate = values.plungerate;
    record.rpm = values.rpm;
    record.stepover = values.stepover;
    record.stepdown = values.stepdown;
    record.maxDepth = values.maxDepth;
}

}  // namespace

StockPassValues StockPassValuesFrom(const bvOpFace::Parameters& record)
{
    StockPassValues values = CommonFrom(record);
    values.distance = Shown(record.extraDistance);
    return values;
}

// The X margin stands for both sides. A record with margins 5 and 8 opens as 5, and writing it
// back makes both 5.
StockPassValues StockPassValuesFrom(const StockEdgePrepSettings& record)
{
    StockPassValues values = CommonFrom(record);
    values.distance = Shown(record.xMargin);
    return values;
}

void WriteStockPassValues(const StockPassValues& values, bvOpFace::Parameters& record)
{
    CommonTo(values, record);
    record.extraDistance = values.distance;
}

void WriteStockPassValues(const StockPassValues& values, StockEdgePrepSettings& record)
{
    CommonTo(values, record);
    record.xMargin = values.distance;
    record.yMargin = values.distance;
}

// The clamp shapes only the returned figure; the stored stepover keeps its length. A 3 mm stepover
// on a 6 mm tool gives 50, 9 mm on the same tool gives 100 rather than 150, and a stepover of 0
// gives 1.
double StockPassPercent(const StockPassValues& values)
{
    const double diameter = UsableDiameter(values.tool);
    // UsableDiameter answers 0 for a missing tool and for a diameter that is not finite or not
    // positive, so this one test also guards the division below.
    if (diameter <= 0)
        return kPercentWithoutTool;
    return std::max(std::min(values.stepover / diameter * 100.0, 100.0), 1.0);
}

// Does not clamp: 40 percent of a 6 mm tool gives 2.4 mm, and 150 percent would give 9 mm. The
// typed percentage is judged separately by CheckStockPassValues. Without a usable diameter the
// stepover becomes 0.
void SetStockPassPercent(StockPassValues& values, double percent)
{
    values.stepover = UsableDiameter(values.tool) * percent / 100.0;
}

void TakeStockPassTool(StockPassValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal)
{
    // The tool must be stored first, because the diameter used for the stepover below is read back
    // from the values.
    values.tool = std::move(tool);
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.rpm = WholeRpm(proposal.rpm);
    values.stepdown = Shown(proposal.stepdown);
    const double diameter = UsableDiameter(values.tool);
    // Limits the proposed stepover by way of its percentage: 8 mm on a 6 mm tool is 133 percent,
    // is cut to 100, and is stored as 6 mm. A tool without a usable diameter leaves the previous
    // stepover in place.
    if (diameter > 0) {
        const double percent = std::max(std::min(Shown(proposal.stepover) / diameter * 100.0, 100.0), 1.0);
        values.stepover = diameter * percent / 100.0;
    }
}

std::optional<FieldProblem> CheckStockPassValues(const StockPassValues& v, double percent, bool displayMM,
                                                 const std::wstring& distanceName)
{
    using F = StockPassField;
    // The tool is tested ahead of the table, so a missing tool is reported before any number that
    // is out of range.
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    // All the messages are built before the loop looks at them, and the order of the rows alone
    // decides which refusal the user sees first. The stepover row tests the typed percentage, not
    // v.stepover.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
        {F::Stepover, NumberRangeMessage(percent, 1, kMinStepoverPercent, kMaxStepoverPercent, Tr("Stepover"))},
        {F::Stepdown, DimensionRangeMessage(v.stepdown, displayMM, 0.0, kMaxPassStepdownMM, 0.0, kMaxPassStepdownInch,
                                            Tr("Step Down"))},
        {F::Feedrate, DimensionRangeMessage(v.feedrate, displayMM, kMinRateMM, kMaxRateMM, kMinRateInch,
                                            kMaxRateInch, Tr("Feedrate"))},
        {F::PlungeRate, DimensionRangeMessage(v.plungerate, displayMM, kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch, kMaxRateInch,
                                              Tr("Plunge Rate"))},
        {F::Distance, DimensionRangeMessage(v.distance, displayMM, 0.0, kMaxDistanceMM, 0.0, kMaxDistanceInch,
                                            distanceName)},
        {F::MaxDepth, DimensionRangeMessage(v.maxDepth, displayMM, 0.0, kMaxDepthMM, 0.0, kMaxDepthInch,
                                            Tr("Max Depth"))},
    };
    for (const auto& [field, message] : checks)
        if (message)
            return FieldProblem{static_cast<int>(field), *message};
    return std::nullopt;
}
