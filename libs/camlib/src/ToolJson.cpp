// The JSON form of a tool, shared by the tool library and by every operation that
// stores its tool. Lengths and rates are always millimetres in the file; the
// "displayInch" flag only records the unit the tool is kept and shown in.

#include <spdlog/spdlog.h>

#include <climits>
#include <cmath>

#include "bv/json.h"
#include "bv/str.h"
#include "camlib/Tool.h"

namespace {

// A uuid text this short is a placeholder, not an identity: the tool keeps its own.
constexpr std::size_t kMinUUIDLength = 5;

// Reads one required number; false (logged) when it is missing or not a number.
bool ReadNumber(const json_value& value, const char* key, double& out)
{
    if (value.Get(key).GetDouble(out, true))
        return true;
    spdlog::warn("Tool refused: \"{}\" is missing or not a number", key);
    return false;
}

bool ReadInteger(const json_value& value, const char* key, int& out)
{
    if (value.Get(key).GetLong(out, true))
        return true;
    spdlog::warn("Tool refused: \"{}\" is missing or not a whole number", key);
    return false;
}

// A value a file may hold but no computation may receive.
bool Refuse(const char* key, double v, const char* why)
{
    spdlog::warn("Tool refused: \"{}\" is {} ({})", key, v, why);
    return false;
}

}  // namespace

json_value CTool::ToJSON() const
{
    json_value out = json_value::Object();
    out["displayInch"].SetBool(units == Dimension::kInch);
    out["diameter"].SetDouble(ToMM(diameter));
    out["cornerRadius"].SetDouble(ToMM(cornerRadius));
    out["taperAngle"].SetDouble(taperAngle);
    out["numFlutes"].SetInt(numFlutes);
    out["fluteLength"].SetDouble(ToMM(fluteLength));
    out["shaftDiameter"].SetDouble(ToMM(shaftDiameter));
    out["overallLength"].SetDouble(ToMM(overallLength));
    out["toolNumber"].SetLong(toolNumber);
    out["feedrate"].SetDouble(ToMM(feedrate));
    out["plungerate"].SetDouble(ToMM(plungerate));
    out["stepover"].SetDouble(ToMM(stepover));
    out["depthPerPass"].SetDouble(ToMM(depthPerPass));
    out["rpm"].SetLong(rpm);
    out["uuid"].SetString(uuid);
    out["automaticParameters"].SetBool(automaticParameters);
    out["description"].SetString(description);
    return out;
}

bool CTool::FromJSON(const json_value& value)
{
    bool inch = false;
    if (!value.Get("displayInch").GetBool(inch, true)) {
        spdlog::warn("Tool refused: \"displayInch\" is missing or not a flag");
        return false;
    }

    // Everything is read into a scratch tool first, so that a refused tool leaves
    // this one exactly as it was.
    CTool t(*this);
    t.units = inch ? Dimension::kInch : Dimension::kMM;
    double dia = 0, corner = 0, taper = 0, flute = 0, shaft = 0, overall = 0;
    double feed = 0, plunge = 0, step = 0, depth = 0, speed = 0;
    int flutes = 0, number = 0;
    std::string id;
    bool ok = ReadNumber(value, "diameter", dia);
    ok = ReadNumber(value, "cornerRadius", corner) && ok;
    ok = ReadNumber(value, "taperAngle", taper) && ok;
    ok = ReadInteger(value, "numFlutes", flutes) && ok;
    ok = ReadNumber(value, "fluteLength", flute) && ok;
    ok = ReadNumber(value, "shaftDiameter", shaft) && ok;
    ok = ReadNumber(value, "overallLength", overall) && ok;
    ok = ReadInteger(value, "toolNumber", number) && ok;
    ok = ReadNumber(value, "feedrate", feed) && ok;
    ok = ReadNumber(value, "plungerate", plunge) && ok;
    ok = ReadNumber(value, "stepover", step) && ok;
    ok = ReadNumber(value, "depthPerPass", depth) && ok;
    ok = ReadNumber(value, "rpm", speed) && ok;
    if (!value.Get("uuid").GetString(id, false)) {
        spdlog::warn("Tool refused: \"uuid\" is missing or not a text");
        ok = false;
    }
    if (!ok)
        return false;

    const struct {
        const char* key;
        double v;
    } all[] = {{"diameter", dia},       {"cornerRadius", corner}, {"taperAngle", taper},
               {"fluteLength", flute},  {"shaftDiameter", shaft}, {"overallLength", overall},
               {"feedrate", feed},      {"plungerate", plunge},   {"stepover", step},
               {"depthPerPass", depth}, {"rpm", speed}};
    for (const auto& item : all)
        if (!std::isfinite(item.v))
            return Refuse(item.key, item.v, "not a finite number");
    if (dia < kMinToolStepMM)
        return Refuse("diameter", dia, "a cutter needs a diameter above 0");
    if (step < kMinToolStepMM)
        return Refuse("stepover", step, "a stepover this small never advances");
    if (depth < kMinToolStepMM)
        return Refuse("depthPerPass", depth, "a depth per pass this small never descends");
    for (const auto& item : {all[1], all[3], all[4], all[5]})
        if (item.v < 0.0)
            return Refuse(item.key, item.v, "a length cannot be negative");
    if (std::ceil(speed) > INT_MAX || std::ceil(speed) < INT_MIN)
        return Refuse("rpm", speed, "beyond the range of a spindle speed");

    t.diameter = t.FromMM(dia);
    t.cornerRadius = t.FromMM(corner);
    t.taperAngle = taper;
    t.numFlutes = flutes;
    t.fluteLength = t.FromMM(flute);
    t.shaftDiameter = t.FromMM(shaft);
    t.overallLength = t.FromMM(overall);
    t.toolNumber = number;
    t.feedrate = t.FromMM(feed);
    t.plungerate = t.FromMM(plunge);
    t.stepover = t.FromMM(step);
    t.depthPerPass = t.FromMM(depth);
    t.rpm = static_cast<std::int32_t>(std::ceil(speed));
    bool automatic = false;
    t.automaticParameters = value.Get("automaticParameters").GetBool(automatic, true) && automatic;
    if (id.size() >= kMinUUIDLength)
        t.uuid = id;
    value.Get("description").GetString(t.description, false);

    // A corner radius read back through the unit conversion is rarely exact: snap it
    // so that the shape tests and texts keep naming the tool as it was saved.
    if (t.IsEnd())
        t.cornerRadius = 0.0;
    else if (t.IsBall())
        t.cornerRadius = t.diameter / 2.0;

    *this = std::move(t);
    return true;
}
