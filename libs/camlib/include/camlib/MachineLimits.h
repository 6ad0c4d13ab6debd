#pragma once
// The ranges within which a machine's settings are accepted: what the machine
// configuration dialog lets the user enter, and what a machine file must hold
// before its machine is used. Lengths are millimetres, feeds millimetres per
// minute; the inch limits are those of an inch interface.

#include "camlib/MachineDefinition.h"
#include "camlib/OperationLimits.h"

namespace machine_limits {

constexpr int kMinPowerWatts = 1, kMaxPowerWatts = 11250;
constexpr int kMinMinRPM = 100, kMaxMinRPM = 50000;
constexpr int kMinMaxRPM = 100, kMaxMaxRPM = 150000;
constexpr int kMinRoundRPM = 1, kMaxRoundRPM = 5000;
constexpr double kMinFeedMM = 10, kMaxFeedMM = 25000, kMinFeedInch = 1, kMaxFeedInch = 1000;
// A travel, and with it a stock's side, in either unit within the length a
// job file keeps.
constexpr double kMinTravelMM = 10, kMaxTravelMM = kMaxSetupLengthMM, kMinTravelInch = 1,
                 kMaxTravelInch = kMaxSetupLengthInch;

}  // namespace machine_limits

// The spindle power as its check sees it: the whole watts, or 0 for a value
// that is no usable number.
int PowerWattsForCheck(double watts);

// True when every setting could have been entered in the dialog, in either
// interface unit, and the minimum speed is not above the maximum.
bool IsWithinMachineLimits(const MachineDefinition& machine);
