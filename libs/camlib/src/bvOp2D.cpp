/*
 * Holds the settings of a 2D cutting operation and moves them to and from JSON. Setters store a
 * value and then call Invalidate; FromJSON writes most members directly and so repeats the limits
 * on step-down, ramp angle and tool. The tool is checked on its way in and again in GetTool, which
 * falls back to the default one. Lengths and rates are written in millimetres, whatever unit they
 * were set in.
 */
#include "camlib/bvOp2D.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/json.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"

namespace {

constexpr double kMinRampAngle = 1.0;
constexpr double kMaxRampAngle = 89.0;

bool IsUsable(const std::shared_ptr<CTool>& tool) { return tool && tool->IsValid(); }

// A finite number under key, read with conversion; false leaves `out` as it was.
bool ReadNumber(const json_value& value, const char* key, double& out)
{
    double number = 0.0;
    if (!value.Get(key).GetDouble(number, true) || !std::isfinite(number))
        return false;
    out = number;
    return true;
}

bool ReadFlag(const json_value& value, const char* key, bool& out)
{
    bool flag = false;
    if (!value.Get(key).GetBool(flag, true))
        return false;
    out = flag;
    return true;
}

// A rate or length in mm; a value the check refuses keeps the member but the
// key still counts as present, so one odd number does not drop the operation.
bool ReadMM(const json_value& value, const char* key, Dimension& member, bool (*accept)(double))
{
    double mm = 0.0;
    if (!ReadNumber(value, key, mm))
        return false;
    if (accept(mm))
        member = Dimension::FromMM(mm);
    else
        spdlog::warn("2D Cutout: \"{}\" {} refused, the current value stays", key, mm);
    return true;
}

bool AnyNumber(double) { return true; }
bool Positive(double mm) { return mm > 0.0; }

}  // namespace

bvOp2D::bvOp2D()
{
    feedrate = Dimension::FromInch(5.0);
    plungerate = Dimension::FromInch(2.0);
}

std::wstring bvOp2D::GetDisplayName() const { return bv::Translate(PostTitle()); }

std::shared_ptr<CTool> bvOp2D::GetTool()
{
    // The fallback replaces the member; unlike SetTool, this neither sets the RPM nor calls
    // Invalidate.
    if (!IsUsable(tool))
        tool = GetDefaultTool();
    return tool;
}

void bvOp2D::SetTool(std::shared_ptr<CTool> value)
{
    tool = IsUsable(value) ? std::move(value) : GetDefaultTool();
    // A new tool brings its own speed, so a speed chosen by hand has to be set after the tool.
    SetRPM(tool->GetRPM());
    Invalidate();
}

bool bvOp2D::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOp2D::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOp2D::SetStepdown(const Dimension& value)
{
    // Written as a negation so that NaN is refused too; a refused value returns before Invalidate.
    if (!(value.GetValue() > 0.0))
        return;
    stepdown = value;
    Invalidate();
}

void bvOp2D::SetRampAngle(double degrees)
{
    // Turns 0 into 1 and 95 into 89. A 1 mm descent needs about 57 mm of run at 1 degree.
    rampAngle = std::clamp(degrees, kMinRampAngle, kMaxRampAngle);
    Invalidate();
}

void bvOp2D::SetRampEntry(bool on)
{
    rampEntry = on;
    Invalidate();
}

void bvOp2D::SetRampRate(const Dimension& value)
{
    ramprate = value;
    Invalidate();
}

void bvOp2D::SetClimb(bool on)
{
    climb = on;
    Invalidate();
}

void bvOp2D::SetFullRetractsOnly(bool on)
{
    fullRetractsOnly = on;
    Invalidate();
}

void bvOp2D::SetEnableArcFit(bool on)
{
    enableArcFit = on;
    Invalidate();
}

void bvOp2D::SetArcFitTolerance(const Dimension& value)
{
    arcFitTolerance = value;
    Invalidate();
}

json_value bvOp2D::ToJSON() const
{
    json_value value = json_value::Object();
    value["type"].SetString(GetTypeKey());
    // Written as true whatever the user's unit, as the lengths below are in mm: a feed rate of 5
    // inches is stored as 127.
    value["displayMM"].SetBool(true);
    value["enabled"].SetBool(enabled);
    value["tolerance"].SetDouble(tolerance.GetMM());
    value["plungerate"].SetDouble(plungerate.GetMM());
    value["ramprate"].SetDouble(ramprate.GetMM());
    value["feedrate"].SetDouble(feedrate.GetMM());
    value["stepdown"].SetDouble(stepdown.GetMM());
    value["rampAngle"].SetDouble(rampAngle);
    value["rampEntry"].SetBool(rampEntry);
    value["climb"].SetBool(climb);
    value["rpm"].SetLong(rpm);
    // Without a tool the key is left out, which FromJSON takes as keeping the current one, not as
    // a failure.
    if (tool)
        value["tool"] = tool->ToJSON();
    value["fullRetractsOnly"].SetBool(fullRetractsOnly);
    value["enableArcFit"].SetBool(enableArcFit);
    value["arcFitTolerance"].SetDouble(arcFitTolerance.GetMM());
    value["uuid"].SetString(GetUUID());
    value["description"].SetString(GetDescription());
    return value;
}

// Applies each key it can read and returns false if a required one is missing or unreadable, so a
// false result can still leave other values changed. Tool, uuid and description do not affect the
// result.
bool bvOp2D::FromJSON(const json_value& value)
{
    bool ok = ReadFlag(value, "enabled", enabled);

    // A refused value keeps the member and still comes through here, so the minimum is applied to
    // the current tolerance as well.
    if (ReadMM(value, "tolerance", tolerance, Positive))
        tolerance = ApplyMinimumTolerance(tolerance);
    else
        ok = false;
    // The read stands before && ok so that it runs even after an earlier key failed; the other way
    // round it would be skipped.
    ok = ReadMM(value, "plungerate", plungerate, AnyNumber) && ok;
    ok = ReadMM(value, "ramprate", ramprate, AnyNumber) && ok;
    ok = ReadMM(value, "feedrate", feedrate, AnyNumber) && ok;
    ok = ReadMM(value, "stepdown", stepdown, Positive) && ok;

    // Beyond 89 degrees the ramp's run per level tends to 0 and its step
    // count explodes, so a stored angle is held to what the setter allows.
    double angle = 0.0;
    if (ReadNumber(value, "rampAngle", angle))
        rampAngle = std::clamp(angle, kMinRampAngle, kMaxRampAngle);
    else
        ok = false;
    ok = ReadFlag(value, "rampEntry", rampEntry) && ok;
    ok = ReadFlag(value, "climb", climb) && ok;
    int speed = 0;
    if (value.Get("rpm").GetLong(speed, true))
        rpm = speed;
    else
        ok = false;

    std::string uuid;
    value.Get("uuid").GetString(uuid);
    SetUUID(uuid);
    std::wstring description;
    if (value.Get("description").GetString(description) && !description.empty())
        SetDescription(description);

    // Only a tool that reads and has a size replaces the current one: a
    // default tool has none and would make the net collapse.
    const json_value& toolValue = value.Get("tool");
    if (toolValue.IsObject()) {
        // Read into a fresh object, so a failed read leaves the current tool whole. It is assigned
        // without SetTool, which would replace the rpm read above with the tool's own.
        auto read = std::make_shared<CTool>();
        if (read->FromJSON(toolValue) && read->IsValid())
            tool = read;
        else
            spdlog::warn("2D Cutout: the stored tool is not usable, the current tool stays");
    }

    ok = ReadFlag(value, "fullRetractsOnly", fullRetractsOnly) && ok;
    ok = ReadFlag(value, "enableArcFit", enableArcFit) && ok;
    // Older and hand-edited files may hold a whole number here.
    const json_value& arcFit = value.Get("arcFitTolerance");
    double mm = 0.0;
    // ReadNumber asks for conversion, so the type is tested first to keep text and flags from
    // passing as numbers.
    if ((arcFit.GetType() == json_value::Type::Double || arcFit.GetType() == json_value::Type::Int ||
         arcFit.GetType() == json_value::Type::Long) &&
        ReadNumber(value, "arcFitTolerance", mm))
        arcFitTolerance = Dimension::FromMM(mm);
    else
        ok = false;
    return ok;
}
