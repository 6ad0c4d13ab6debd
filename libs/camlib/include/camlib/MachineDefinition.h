#pragma once
// One milling machine: its travel, feed and spindle limits, spindle power and the
// step to which proposed spindle speeds are rounded. Lengths are millimetres,
// feeds millimetres per minute.

#include <cstdint>
#include <string>
#include <vector>

class json_value;
struct BoundingBox;

class MachineDefinition {
public:
    // The new-machine defaults. An empty key gives a fresh uuid; any other key the
    // uuid named by it, the same in every run.
    explicit MachineDefinition(const std::string& key = std::string());

    // Every member but builtIn: whatever is read back is a machine of the user.
    json_value ToJSON() const;
    // Reads the twelve members of ToJSON, each strictly of its own JSON kind (a
    // length written without a decimal point is refused). Every member is read even
    // after a failure, each stored as soon as it is read. True only when all twelve
    // were read and the limits can drive a feeds-and-speeds calculation (finite,
    // positive spindle power, speeds, rounding step and feed).
    bool FromJSON(const json_value& value);

    // True when the travel on each axis is at least the box's extent; the box is in
    // the unit of the code given (0 inch, 1 millimetre).
    bool FitsInTravel(const BoundingBox& box, int unit) const;
    // The unit of the machine's lengths: always millimetres.
    int GetUnits() const;

    // The built-in machines, made once for the life of the process.
    static const std::vector<MachineDefinition>& GetPresets();

    double x = 406.4;
    double y = 406.4;
    double z = 76.2;
    double maxFeedrate = 1524;
    double maxToolDiameter = 120;
    double spindlePowerWatts = 750;
    std::int32_t maxRPM = 30000;
    std::int32_t minRPM = 10000;
    std::int32_t roundRPM = 500;
    std::int32_t builtIn = 0;
    std::string machineCompany;
    std::string machineName = "NEW MACHINE";
    std::string uuid;
};
