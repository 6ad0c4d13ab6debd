#include "commands/DrillSelectionLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "../TrText.h"
#include "camlib/MachineLimits.h"
#include "gui/RangeMessages.h"

std::vector<std::string> const& TipAngleEntries()
{
    static const std::vector<std::string> entries{"flat", "90", "118", "135"};
    return entries;
}

int TipAngleEntryFor(double tipAngle)
{
    const auto& entries = TipAngleEntries();
    constexpr int kDefault = 2;  // "118"
    if (tipAngle == 0)
        return 0;
    if (!std::isfinite(tipAngle))
        return kDefault;
    const std::string text = fmt::format("{:.0f}", tipAngle);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    return kDefault;
}

double TipAngleOfEntry(const std::string& entry)
{
    char* end = nullptr;
    const double value = std::strtod(entry.c_str(), &end);
    return end == entry.c_str() ? 0.0 : value;
}

std::string DrillRowText(const drill_group& drill, bool metric)
{
    if (drill.spot)
        return "Spot Drill";
    return fmt::format("{:.3f}", drill.diameter * (metric ? 1.0 : 1.0 / 25.4));
}

DrillEditBuffer LoadDrillBuffer(const drill_group& drill)
{
    DrillEditBuffer buffer;
    buffer.enabled = drill.enabled;
    buffer.diameter = drill.diameter;
    buffer.toolNumber = drill.toolNumber;
    buffer.tipAngle = drill.tipAngle;
    buffer.plungeRate = drill.plungeRate;
    buffer.rpm = drill.rpm;
    buffer.depthValue = drill.spot ? drill.spotDepth : drill.breakThru;
    return buffer;
}

const char* CheckDrillBuffer(const DrillEditBuffer& buffer)
{
    // Each failing test replaces the one before: the last one is shown.
    const char* message = nullptr;
    if (buffer.toolNumber <= 0)
        message = "Tool number must be greater than zero";
    if (buffer.tipAngle < 0)
        message = "Tip angle must be greater than zero";
    if (buffer.tipAngle > 180)
        message = "Tip angle must be less than 180";
    if (!(buffer.diameter > 0))
        message = "Diameter must be greater than zero";
    if (!(buffer.plungeRate >= kDrillPlungeRange.min))
        message = "Plunge rate must be greater than 0.1";
    if (buffer.rpm <= 1)
        message = "RPM must be greater than 1";
    return message;
}

namespace {

// The drill's own ranges, each unit held to its own ends: a millimetre user
// is not given the inch end of a range that joins the two.
std::optional<std::wstring> DrillLengthRangeMessage(double valueMM, bool metric, const ValueRange& range,
                                                    const std::wstring& name)
{
    return DimensionRangeMessage(valueMM, metric, range.LeastFor(false), range.MostFor(false),
                                 range.LeastFor(true) / 25.4, range.MostFor(true) / 25.4, name);
}

}  // namespace

std::optional<std::wstring> CheckDrillLengths(const DrillEditBuffer& buffer, bool metric, const std::wstring& depthName)
{
    // A depth either way within the largest travel, in inches the figure an inch user is told.
    if (auto problem = DimensionRangeMessage(buffer.depthValue, metric, kDrillDepthRange.min, kDrillDepthRange.max,
                                             -machine_limits::kMaxTravelInch, machine_limits::kMaxTravelInch,
                                             depthName))
        return problem;
    // Zero and below keep their own words; what is beyond, or no number, is named with its range.
    if (!(buffer.diameter <= 0))
        if (auto problem = DrillLengthRangeMessage(buffer.diameter, metric, kDrillDiameterRange, Tr("Diameter")))
            return problem;
    // The floor's own words give it in millimetres: an inch user is told the
    // range in inches instead.
    if (!metric || !(buffer.plungeRate < kDrillPlungeRange.min))
        if (auto problem = DrillLengthRangeMessage(buffer.plungeRate, metric, kDrillPlungeRange, Tr("Plunge Rate")))
            return problem;
    // The drilling operation keeps the tool number and speed that a job holds
    // every operation to; at or below their floors they keep their own words.
    if (buffer.toolNumber > 0)
        if (auto problem = IntegerRangeMessage(buffer.toolNumber, kMinToolNumber, kMaxToolNumber, Tr("Tool Number")))
            return problem;
    if (buffer.rpm > 1)
        return IntegerRangeMessage(buffer.rpm, static_cast<int>(kDrillRpmRange.min), static_cast<int>(kDrillRpmRange.max),
                                   Tr("RPM"));
    return std::nullopt;
}

void StoreDrillBuffer(const DrillEditBuffer& buffer, drill_group& drill)
{
    drill.enabled = buffer.enabled;
    // Leaving a row stores without a check: only what the check on OK would pass is taken.
    if (buffer.diameter > 0 && kDrillDiameterRange.Holds(buffer.diameter))
        drill.diameter = buffer.diameter;
    if (buffer.toolNumber >= kMinToolNumber && buffer.toolNumber <= kMaxToolNumber)
        drill.toolNumber = buffer.toolNumber;
    drill.tipAngle = buffer.tipAngle;
    if (kDrillRpmRange.Holds(buffer.rpm))
        drill.rpm = buffer.rpm;
    if (kDrillPlungeRange.Holds(buffer.plungeRate))
        drill.plungeRate = buffer.plungeRate;
    if (!kDrillDepthRange.Holds(buffer.depthValue))
        return;
    if (drill.spot)
        drill.spotDepth = buffer.depthValue;
    else
        drill.breakThru = buffer.depthValue;
}
