// The JSON form of a tool, shared by the tool library and by every operation that
// stores its tool. Lengths and rates are always millimetres in the file; the
// "displayInch" flag only records the unit the tool is kept and shown in.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "bv/json.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"

namespace {

// A uuid text this short is a placeholder, not an identity: the tool keeps its own.
constexpr std::size_t kMinUUIDLength = 5;

// A refusal names the tool, so that the user can tell which one of a library
// was left out.
struct Refusal {
    std::string tool;
    std::string* why = nullptr;  // the first refusal's words, when asked for

    void Say(std::string text) const
    {
        spdlog::warn("Tool {} refused: {}", tool, text);
        if (why && why->empty())
            *why = std::move(text);
    }

    // A number, or a text that is one whole; "" or a flag is no number.
    static bool Number(const json_value& v, double& out)
    {
        if (v.IsDouble() || v.IsInt() || v.IsLong())
            return v.GetDouble(out, false) || v.GetDouble(out, true);
        std::string text;
        if (!v.GetString(text, false))
            return false;
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && *first == ' ')
            ++first;
        while (last > first && last[-1] == ' ')
            --last;
        return first < last && std::from_chars(first, last, out).ptr == last;
    }

    // Reads one required number; false (logged) when it is missing or not a number.
    bool ReadNumber(const json_value& value, const char* key, double& out) const
    {
        if (Number(value.Get(key), out))
            return true;
        Say(fmt::format("\"{}\" is missing or not a number", key));
        return false;
    }

    bool ReadInteger(const json_value& value, const char* key, int& out) const
    {
        double number = 0;
        if (Number(value.Get(key), number) && std::trunc(number) == number && number >= INT_MIN &&
            number <= INT_MAX) {
            out = static_cast<int>(number);
            return true;
        }
        Say(fmt::format("\"{}\" is missing or not a whole number", key));
        return false;
    }

    // A value a file may hold but no computation may receive.
    bool operator()(const char* key, double v, const char* why) const
    {
        Say(fmt::format("\"{}\" is {} ({})", key, v, why));
        return false;
    }
};

// The description, else the tool number, else the identity.
std::string NameOf(const json_value& value)
{
    std::string text;
    if (value.Get("description").GetString(text, false) && !text.empty())
        return "\"" + text + "\"";
    double number = 0;
    if (Refusal::Number(value.Get("toolNumber"), number))
        return fmt::format("number {}", number);
    if (value.Get("uuid").GetString(text, false) && !text.empty())
        return text;
    return "without a name";
}

}  // namespace

// The tool's own length for one stored in millimetres: for an inch tool the
// inches whose millimetres are the stored ones exactly, where such a double
// lies beside the quotient, so that the tool saved again writes what it read.
double CTool::FromStoredMM(double mm) const
{
    const double v = FromMM(mm);
    if (ToMM(v) == mm)
        return v;
    for (const double beside : {std::nextafter(v, -HUGE_VAL), std::nextafter(v, HUGE_VAL)})
        if (ToMM(beside) == mm)
            return beside;
    return v;
}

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

bool CTool::FromJSON(const json_value& value) { return FromJSON(value, nullptr); }

bool CTool::FromJSON(const json_value& value, std::string* refusal)
{
    const Refusal Refuse{NameOf(value), refusal};
    bool inch = false;
    if (!value.Get("displayInch").GetBool(inch, true)) {
        Refuse.Say("\"displayInch\" is missing or not a flag");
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
    bool ok = Refuse.ReadNumber(value, "diameter", dia);
    ok = Refuse.ReadNumber(value, "cornerRadius", corner) && ok;
    ok = Refuse.ReadNumber(value, "taperAngle", taper) && ok;
    ok = Refuse.ReadInteger(value, "numFlutes", flutes) && ok;
    ok = Refuse.ReadNumber(value, "fluteLength", flute) && ok;
    ok = Refuse.ReadNumber(value, "shaftDiameter", shaft) && ok;
    ok = Refuse.ReadNumber(value, "overallLength", overall) && ok;
    ok = Refuse.ReadInteger(value, "toolNumber", number) && ok;
    ok = Refuse.ReadNumber(value, "feedrate", feed) && ok;
    ok = Refuse.ReadNumber(value, "plungerate", plunge) && ok;
    ok = Refuse.ReadNumber(value, "stepover", step) && ok;
    ok = Refuse.ReadNumber(value, "depthPerPass", depth) && ok;
    ok = Refuse.ReadNumber(value, "rpm", speed) && ok;
    if (!value.Get("uuid").GetString(id, false)) {
        Refuse.Say("\"uuid\" is missing or not a text");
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
    // A tool whose automatic flag is on hands its stepover and depth to no
    // operation: they are kept as its editor left them.
    bool automatic = false;
    value.Get("automaticParameters").GetBool(automatic, true);
    if (!automatic && step < kMinToolStepMM)
        return Refuse("stepover", step, "a stepover this small never advances");
    if (!automatic && depth < kMinToolStepMM)
        return Refuse("depthPerPass", depth, "a depth per pass this small never descends");
    for (const auto& item : {all[1], all[3], all[4], all[5], all[8], all[9]})
        if (item.v < 0.0)
            return Refuse(item.key, item.v, "a length cannot be negative");
    for (const auto& item : {all[0], all[1], all[3], all[4], all[5], all[8], all[9]})
        if (item.v > kMaxToolLengthMM)
            return Refuse(item.key, item.v, "beyond the size of a cutting tool");
    const char* key = nullptr;
    double bad = 0;
    if (const char* why = ToolShapeProblem(dia, corner, flute, overall, key, bad))
        return Refuse(key, bad, why);
    if (const char* why = ToolRateProblem(feed, plunge, speed, key, bad))
        return Refuse(key, bad, why);
    if (flutes < 1)
        return Refuse("numFlutes", flutes, "a cutter has at least one flute");
    if (flutes > kMaxToolFlutes)
        return Refuse("numFlutes", flutes, "more flutes than any cutter has");

    t.diameter = t.FromStoredMM(dia);
    t.cornerRadius = t.FromStoredMM(corner);
    t.taperAngle = taper;
    t.numFlutes = flutes;
    t.fluteLength = t.FromStoredMM(flute);
    t.shaftDiameter = t.FromStoredMM(shaft);
    t.overallLength = t.FromStoredMM(overall);
    t.toolNumber = number;
    t.feedrate = t.FromStoredMM(feed);
    t.plungerate = t.FromStoredMM(plunge);
    t.stepover = t.FromStoredMM(step);
    t.depthPerPass = t.FromStoredMM(depth);
    t.rpm = static_cast<std::int32_t>(std::ceil(speed));
    t.automaticParameters = automatic;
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
