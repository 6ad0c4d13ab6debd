#include "camlib/MachineDefinition.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/Identifiers.h"

namespace {

// Machine files are strict about kinds: a double must be written as one.
bool ReadDouble(const json_value& value, const char* key, double& field)
{
    return value.Get(key).IsDouble() && value.Get(key).GetDouble(field);
}

bool ReadInt(const json_value& value, const char* key, std::int32_t& field)
{
    int v = 0;
    if (!value.Get(key).IsInt() || !value.Get(key).GetInt(v))
        return false;
    field = v;
    return true;
}

bool ReadString(const json_value& value, const char* key, std::string& field)
{
    return value.Get(key).IsString() && value.Get(key).GetString(field);
}

// A hand-edited file can hold limits that would stall or divide by zero in the
// feeds-and-speeds calculation; such a machine is not accepted into use.
bool HasUsableLimits(const MachineDefinition& m)
{
    for (double v : {m.x, m.y, m.z, m.maxFeedrate, m.maxToolDiameter, m.spindlePowerWatts})
        if (!std::isfinite(v))
            return false;
    return m.spindlePowerWatts > 0 && m.maxFeedrate > 0 && m.roundRPM > 0 && m.maxRPM > 0;
}

// Compared in the machine's unit: a travel given as a round number of inches
// (406.4 mm) converts to a hair under that number of inches, and a box of exactly
// 16 inches must still fit it.
bool FitsAxis(double travelMM, double extent, int unit)
{
    return travelMM >= Dimension(unit, extent).GetMM();
}

}  // namespace

MachineDefinition::MachineDefinition(const std::string& key)
    : uuid(key.empty() ? MakeUUID("") : MakeUUID("", key.c_str()))
{
}

json_value MachineDefinition::ToJSON() const
{
    json_value out = json_value::Object();
    out["maxToolDiameter"].SetDouble(maxToolDiameter);
    out["maxFeedrate"].SetDouble(maxFeedrate);
    out["x"].SetDouble(x);
    out["y"].SetDouble(y);
    out["z"].SetDouble(z);
    out["spindlePowerWatts"].SetDouble(spindlePowerWatts);
    out["maxRPM"].SetInt(maxRPM);
    out["minRPM"].SetInt(minRPM);
    out["roundRPM"].SetInt(roundRPM);
    out["machineCompany"].SetString(machineCompany);
    out["machineName"].SetString(machineName);
    out["uuid"].SetString(uuid);
    return out;
}

bool MachineDefinition::FromJSON(const json_value& value)
{
    bool ok = true;
    ok &= ReadDouble(value, "maxToolDiameter", maxToolDiameter);
    ok &= ReadDouble(value, "maxFeedrate", maxFeedrate);
    ok &= ReadDouble(value, "x", x);
    ok &= ReadDouble(value, "y", y);
    ok &= ReadDouble(value, "z", z);
    ok &= ReadDouble(value, "spindlePowerWatts", spindlePowerWatts);
    ok &= ReadInt(value, "maxRPM", maxRPM);
    ok &= ReadInt(value, "minRPM", minRPM);
    ok &= ReadInt(value, "roundRPM", roundRPM);
    ok &= ReadString(value, "machineCompany", machineCompany);
    ok &= ReadString(value, "machineName", machineName);
    ok &= ReadString(value, "uuid", uuid);
    if (ok && !HasUsableLimits(*this)) {
        spdlog::warn("Machine \"{}\" refused: its spindle, feed or rounding limits are not usable",
                     machineName);
        return false;
    }
    return ok;
}

bool MachineDefinition::FitsInTravel(const BoundingBox& box, int unit) const
{
    const Point size = box.GetSize();
    return FitsAxis(x, size.x, unit) && FitsAxis(y, size.y, unit) && FitsAxis(z, size.z, unit);
}

int MachineDefinition::GetUnits() const
{
    return Dimension::kMM;
}
