/*
 * Decides whether a machine's settings lie within the accepted ranges, comparing power as whole
 * watts and lengths in millimetres against bounds given in both units.
 */
#include "camlib/MachineLimits.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace machine_limits;

// A length entered in either unit: the wider of the two ranges.
bool LengthInRange(double mm, double minMM, double maxMM, double minInch, double maxInch)
{
    // With bounds of 1 to 100 mm and 0.1 to 5 inches, for example, 1 to 127 mm would pass.
    return std::isfinite(mm) && mm >= std::min(minMM, minInch * 25.4) && mm <= std::max(maxMM, maxInch * 25.4);
}

bool IntInRange(int value, int min, int max) { return min <= value && value <= max; }

}  // namespace

int PowerWattsForCheck(double watts)
{
    // Converting a double that int can't hold is undefined, so such values become 0 first;
    // otherwise the fraction is dropped, 750.9 giving 750.
    if (!std::isfinite(watts) || std::abs(watts) > 1e9)
        return 0;
    return static_cast<int>(std::trunc(watts));
}

bool IsWithinMachineLimits(const MachineDefinition& m)
{
    // The two speeds have separate ranges, so their order needs its own test; equal speeds pass.
    return IntInRange(PowerWattsForCheck(m.spindlePowerWatts), kMinPowerWatts, kMaxPowerWatts) &&
           IntInRange(m.minRPM, kMinMinRPM, kMaxMinRPM) && IntInRange(m.maxRPM, kMinMaxRPM, kMaxMaxRPM) &&
           IntInRange(m.roundRPM, kMinRoundRPM, kMaxRoundRPM) && m.minRPM <= m.maxRPM &&
           LengthInRange(m.maxFeedrate, kMinFeedMM, kMaxFeedMM, kMinFeedInch, kMaxFeedInch) &&
           LengthInRange(m.x, kMinTravelMM, kMaxTravelMM, kMinTravelInch, kMaxTravelInch) &&
           LengthInRange(m.y, kMinTravelMM, kMaxTravelMM, kMinTravelInch, kMaxTravelInch) &&
           LengthInRange(m.z, kMinTravelMM, kMaxTravelMM, kMinTravelInch, kMaxTravelInch) &&
           std::isfinite(m.maxToolDiameter) && m.maxToolDiameter > 0;
}
