/*
 * Holds the settings of the waterline finishing operation, converts them to and from JSON, and
 * drops its cached results. The setters for an operation's own values invalidate it, but the
 * waterline length is one static value shared by the whole program. Loading runs ReadCommonJSON
 * first, restores what that reader should not have changed, then reads this operation's own keys.
 * A missing required key makes FromJSON return false while the remaining keys are still read.
 */
#include "camlib/bvOpWaterline.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"

namespace {

// Levels no distance apart never end; ComputeLevels also refuses them.
constexpr double kMinimumStepdownMM = 0.001;

Dimension& WaterlineLength()
{
    static Dimension length{Dimension::kInch, 0.1};
    return length;
}

// A finite number under key, or false with a log line when it is present but
// not finite; the caller's member then keeps its value.
bool ReadWaterlineFinite(const json_value& value, const char* key, double& number, bool convert)
{
    // With convert false, a value that is not stored as a real number is refused, and no log line
    // is written for it.
    if (!value.Get(key).GetDouble(number, convert))
        return false;
    if (!std::isfinite(number)) {
        spdlog::warn("Waterline Finishing: \"{}\" is not a finite number; the current value stays", key);
        return false;
    }
    return true;
}

} // namespace

bvOpWaterline::bvOpWaterline() { tool = GetDefaultTool(); }

bvOpWaterline::~bvOpWaterline() = default;

const char* bvOpWaterline::TypeKey()
{
    return "waterline";
}

Dimension bvOpWaterline::GetWaterlineLength()
{
    return WaterlineLength();
}

// Changes the length for all waterline operations, not for one object.
void bvOpWaterline::SetWaterlineLength(const Dimension& value)
{
    WaterlineLength() = value;
}

std::wstring bvOpWaterline::GetDisplayName() const
{
    return bv::Translate("Waterline Finishing");
}

// Drops the results this class keeps besides the base toolpath, then lets OpSettings clear its own
// part. A new cached member has to be emptied here as well, or it would outlive the toolpath it
// belongs to.
void bvOpWaterline::ClearToolpath()
{
    levels.clear();
    context = nullptr;
    net.reset();
    OpSettings::ClearToolpath();
}

bool bvOpWaterline::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOpWaterline::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOpWaterline::SetStepdown(const Dimension& value)
{
    stepdown = value;
    Invalidate();
}

void bvOpWaterline::SetMinAngle(double degrees)
{
    minAngle = degrees;
    Invalidate();
}

void bvOpWaterline::SetDepthFirst(bool on)
{
    depthFirst = on;
    Invalidate();
}

void bvOpWaterline::SetHelixAngle(double degrees)
{
    helixAngle = degrees;
    Invalidate();
}

void bvOpWaterline::SetFullRetractsOnly(bool on)
{
    fullRetractsOnly = on;
    Invalidate();
}

void bvOpWaterline::SetAdaptiveStep(int value)
{
    // Kept within 0 to 3, as in FromJSON: 7 is stored as 3 and -1 as 0.
    adaptiveStep = std::clamp(value, 0, 3);
    Invalidate();
}

void bvOpWaterline::SetEnableArcFit(bool on)
{
    enableArcFit = on;
    Invalidate();
}

void bvOpWaterline::SetArcFitTolerance(const Dimension& value)
{
    arcFitTolerance = value;
    Invalidate();
}

// Writes the common keys itself, with lengths and rates converted through GetMM(), so a new common
// setting has to be added here by hand.
json_value bvOpWaterline::ToJSON() const
{
    json_value value = json_value::Object();
    value["type"].SetString(TypeKey());
    value["tolerance"].SetDouble(tolerance.GetMM());
    value["stepdown"].SetDouble(stepdown.GetMM());
    value["feedrate"].SetDouble(feedrate.GetMM());
    value["plungerate"].SetDouble(plungerate.GetMM());
    value["rpm"].SetInt(rpm);
    value["enabled"].SetBool(enabled);
    // Without a tool the key is left out altogether.
    if (tool)
        value["tool"] = tool->ToJSON();
    value["minAngle"].SetDouble(minAngle);
    value["fullRetractsOnly"].SetBool(fullRetractsOnly);
    value["adaptiveStep"].SetInt(adaptiveStep);
    value["enableArcFit"].SetBool(enableArcFit);
    value["arcFitTolerance"].SetDouble(arcFitTolerance.GetMM());
    value["uuid"].SetString(GetUUID());
    value["depthFirst"].SetBool(depthFirst);
    value["helixAngle"].SetDouble(helixAngle);
    value["description"].SetString(GetDescription());
    return value;
}

bool bvOpWaterline::FromJSON(const json_value& value)
{
    // The shared reader takes uuid, description, rates, speed and the tool
    // (only one that reads); what it lets through unchecked is put right
    // here, and which keys are required is this kind's own list.
    const Dimension oldTolerance = tolerance, oldFeedrate = feedrate, oldPlungerate = plungerate;
    // The copies above must be taken before this call, since it may replace the tolerance and
    // rates that are restored below.
    ReadCommonJSON(value);
    bool ok = true;
    double mm = 0.0;
    // Unlike the roughing reader, this one does not separate missing from non-finite: both put the
    // old tolerance back and clear ok.
    if (!ReadWaterlineFinite(value, "tolerance", mm, true)) {
        tolerance = oldTolerance;
        ok = false;
    } else if (mm < MinimumTolerance().GetMM()) {
        spdlog::warn("Waterline Finishing: \"tolerance\" {} mm raised to {} mm", mm, MinimumTolerance().GetMM());
    }
    if (!ReadWaterlineFinite(value, "feedrate", mm, true)) {
        feedrate = oldFeedrate;
        ok = false;
    }
    if (!ReadWaterlineFinite(value, "plungerate", mm, true)) {
        plungerate = oldPlungerate;
        ok = false;
    }
    int number = 0;
    // Only tests that the key reads; the speed itself comes from the shared reader.
    if (!value.Get("rpm").GetInt(number, true))
        ok = false;
    bool flag = false;
    if (!value.Get("enabled").GetBool(flag))
        ok = false;

    if (ReadWaterlineFinite(value, "stepdown", mm, true)) {
        // A step that is too small is logged and skipped but leaves ok alone: 0.0005 mm keeps the
        // current step-down and the load can still succeed, whereas a missing key fails it.
        if (mm >= kMinimumStepdownMM)
            stepdown = Dimension::FromMM(mm);
        else
            spdlog::warn("Waterline Finishing: \"stepdown\" {} mm is below {} mm; the current value stays", mm,
                         kMinimumStepdownMM);
    } else {
        ok = false;
    }
    double angle = 0.0;
    // An angle outside the range is pulled to its nearer end, so 120 becomes 90 and -5 becomes 0.
    if (ReadWaterlineFinite(value, "minAngle", angle, true))
        minAngle = std::clamp(angle, 0.0, 90.0);
    else
        ok = false;
    if (value.Get("fullRetractsOnly").GetBool(flag))
        fullRetractsOnly = flag;
    else
        ok = false;
    if (value.Get("adaptiveStep").GetInt(number, true))
        adaptiveStep = std::clamp(number, 0, 3);
    else
        ok = false;
    if (value.Get("enableArcFit").GetBool(flag))
        enableArcFit = flag;
    else
        ok = false;
    // Read without conversion, so an arc fit tolerance in another form counts as missing and fails
    // the load.
    if (ReadWaterlineFinite(value, "arcFitTolerance", mm, false))
        arcFitTolerance = Dimension::FromMM(mm);
    else
        ok = false;
    // This key and "helixAngle" are optional: when absent, the current values stay and ok is not
    // cleared.
    if (value.Get("depthFirst").GetBool(flag))
        depthFirst = flag;
    if (ReadWaterlineFinite(value, "helixAngle", angle, false))
        helixAngle = angle;
    // Needed on a failed load too, because the keys that did read have already changed their
    // members.
    Invalidate();
    return ok;
}
