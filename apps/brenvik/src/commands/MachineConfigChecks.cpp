/*
 * Checks a machine's values and answers with the first problem, as a field number and a message,
 * or with nothing. The range helpers give an optional message, which Problem ties to its field.
 * The comparison of the two speed limits comes last, after every single value has passed its own
 * range.
 */
#include "MachineConfigChecks.h"

#include <string>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>

#include "camlib/MachineLimits.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

using namespace machine_limits;

std::optional<FieldProblem> Problem(MachineField field, std::optional<std::wstring> message)
{
    if (!message)
        return std::nullopt;
    return FieldProblem{static_cast<int>(field), std::move(*message)};
}

std::wstring SpeedOrderMessage()
{
    constexpr const wchar_t* kEnglish = L"{} must not be greater than {}";
    // A translation is only known at run time, and one with broken placeholders makes fmt throw.
    // The English pattern then takes its place, with the two field names still translated.
    const std::wstring translated = Tr("{} must not be greater than {}");
    try {
        return fmt::format(fmt::runtime(translated), Tr("Minimum RPM"), Tr("Maximum RPM"));
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(kEnglish), Tr("Minimum RPM"), Tr("Maximum RPM"));
    }
}

}  // namespace

std::optional<FieldProblem> CheckMachineValues(const MachineDefinition& m, bool mm)
{
    // Both limit pairs are passed along with `mm`. The name is translated here, so callers give
    // the English text.
    auto travel = [&](MachineField field, double value, const char* name) {
        return Problem(field, DimensionRangeMessage(value, mm, kMinTravelMM, kMaxTravelMM, kMinTravelInch,
                                                    kMaxTravelInch, Tr(name)));
    };
    const std::optional<FieldProblem> checks[] = {
        Problem(MachineField::Power, IntegerRangeMessage(PowerWattsForCheck(m.spindlePowerWatts), kMinPowerWatts,
                                                         kMaxPowerWatts, Tr("Spindle Power"))),
        Problem(MachineField::MinRPM, IntegerRangeMessage(m.minRPM, kMinMinRPM, kMaxMinRPM, Tr("Minimum RPM"))),
        Problem(MachineField::MaxRPM, IntegerRangeMessage(m.maxRPM, kMinMaxRPM, kMaxMaxRPM, Tr("Maximum RPM"))),
        Problem(MachineField::RoundRPM,
                IntegerRangeMessage(m.roundRPM, kMinRoundRPM, kMaxRoundRPM, Tr("RPM Rounding"))),
        Problem(MachineField::Feedrate, DimensionRangeMessage(m.maxFeedrate, mm, kMinFeedMM, kMaxFeedMM,
                                                              kMinFeedInch, kMaxFeedInch, Tr("Feedrate"))),
        travel(MachineField::XTravel, m.x, "X Travel"),
        travel(MachineField::YTravel, m.y, "Y Travel"),
        travel(MachineField::ZTravel, m.z, "Z Travel"),
    };
    // All eight results exist by now, and their order in the array decides which is reported: with
    // a bad power and a bad X travel, the power comes first.
    for (const auto& check : checks)
        if (check)
            return check;
    // Equal speeds pass. A minimum of 8000 with a maximum of 6000 is reported at the minimum
    // field.
    if (m.minRPM > m.maxRPM)
        return FieldProblem{static_cast<int>(MachineField::MinRPM), SpeedOrderMessage()};
    return std::nullopt;
}
