/*
 * Holds the settings of the parallel roughing operation and converts them to and from JSON. Most
 * setters store and invalidate at once, while the entry angle and ramping setters first check that
 * something changed. Loading goes through ReadCommonJSON, then checks the values again with the
 * two local readers, which keep a member's current value when the file's number is refused. The
 * return value of FromJSON reports missing or unreadable required keys, not refused numbers.
 */
#include "camlib/bvOpRough.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/json.h"
#include "camlib/OperationLimits.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {

// A finite number under key, with conversion. A present value that is not
// finite is refused with a log line; `present` tells whether a number was there.
bool ReadRoughFinite(const json_value& value, const char* key, double& number, bool& present)
{
    // Set apart from the return value so that callers can tell a missing key from a number that
    // was there but refused.
    present = value.Get(key).GetDouble(number, true);
    if (!present)
        return false;
    if (!std::isfinite(number)) {
        spdlog::warn("Rough Operation: \"{}\" is not a finite number; the current value stays", key);
        return false;
    }
    return true;
}

// A step length: finite and at least the minimum step, else refused.
bool ReadRoughStep(const json_value& value, const char* key, Dimension& member)
{
    double mm = 0.0;
    bool present = false;
    // False from this function means that no number was found. A non-finite one is logged and
    // returns true, as does a step that is too small, so neither fails the load.
    if (!ReadRoughFinite(value, key, mm, present))
        return present;
    if (mm < bvOpRough::kMinimumStepMM) {
        spdlog::warn("Rough Operation: \"{}\" {} mm is below {} mm; the current value stays", key, mm,
                     bvOpRough::kMinimumStepMM);
        return true;
    }
    member = Dimension::FromMM(mm);
    return true;
}

}  // namespace

bvOpRough::bvOpRough() { tool = GetDefaultTool(); }

bvOpRough::~bvOpRough() = default;

const char* bvOpRough::TypeKey() { return "parallelrough"; }

std::wstring bvOpRough::GetDisplayName() const { return bv::Translate("Rough Operation"); }

bool bvOpRough::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOpRough::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOpRough::SetStepover(const Dimension& value)
{
    stepover = value;
    Invalidate();
}

void bvOpRough::SetStepdown(const Dimension& value)
{
    stepdown = value;
    Invalidate();
}

void bvOpRough::SetStockToLeave(const Dimension& value)
{
    stockToLeave = value;
    Invalidate();
}

void bvOpRough::SetMillType(int value)
{
    millType = value;
    Invalidate();
}

void bvOpRough::SetConformal(bool on)
{
    conformal = on;
    Invalidate();
}

void bvOpRough::SetContourPath(bool on)
{
    contourPath = on;
    Invalidate();
}

void bvOpRough::SetEntryAngle(double degrees)
{
    const double clamped = std::clamp(degrees, kMinEntryAngle, kMaxEntryAngle);
    // Compares after clamping, so asking twice for an angle above the maximum invalidates the
    // operation once at most.
    if (clamped == entryAngle)
        return;
    entryAngle = clamped;
    Invalidate();
}

void bvOpRough::SetEnableRamping(bool on)
{
    // Setting the same state again keeps the existing result.
    if (on == enableRamping)
        return;
    enableRamping = on;
    Invalidate();
}

json_value bvOpRough::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value);
    value["stepover"].SetDouble(stepover.GetMM());
    value["stockToLeave"].SetDouble(stockToLeave.GetMM());
    value["stepdown"].SetDouble(stepdown.GetMM());
    value["entryAngle"].SetDouble(entryAngle);
    value["enableRamping"].SetBool(enableRamping);
    value["rpm"].SetLong(rpm);
    value["conformal"].SetBool(conformal);
    value["contourPath"].SetBool(contourPath);
    // The setter stores any integer, but the file holds 0 or 1: a millType of 5 is written as 1,
    // the same folding FromJSON applies.
    value["millType"].SetLong(millType != 0 ? 1 : 0);
    return value;
}

bool bvOpRough::FromJSON(const json_value& value)
{
    // The shared reader takes uuid, description, enabled, rates, speed and the
    // tool (only one that reads); what it lets through unchecked is put right
    // here, and which keys are required is this kind's own list.
    const Dimension oldTolerance = tolerance, oldFeedrate = feedrate, oldPlungerate = plungerate;
    // Has to run after the copies above are taken, because it may overwrite the tolerance and
    // rates that are put back below when the file's number is missing or not finite.
    ReadCommonJSON(value);
    bool ok = true;
    double mm = 0.0;
    bool present = false;
    if (!ReadRoughFinite(value, "tolerance", mm, present))
        tolerance = oldTolerance;
    else if (mm < MinimumTolerance().GetMM())
        spdlog::warn("Rough Operation: \"tolerance\" {} mm raised to {} mm", mm, MinimumTolerance().GetMM());
    // Uses present rather than the reader's result, so a non-finite tolerance restores the old one
    // without failing the load.
    ok = ok && present;
    if (!ReadRoughFinite(value, "feedrate", mm, present))
        feedrate = oldFeedrate;
    ok = ok && present;
    if (!ReadRoughFinite(value, "plungerate", mm, present))
        plungerate = oldPlungerate;
    ok = ok && present;
    // The reader stands to the left of && so that it runs even when ok is already false; the other
    // way round, one missing key would stop the steps from being loaded.
    ok = ReadRoughStep(value, "stepover", stepover) && ok;
    ok = ReadRoughStep(value, "stepdown", stepdown) && ok;
    if (ReadRoughFinite(value, "stockToLeave", mm, present))
        stockToLeave = Dimension::FromMM(mm);
    ok = ok && present;

    // Ramping and entry angle are optional. They are reset first, so a file without them gives
    // ramping off at 3 degrees instead of what this object held before, and ok is not touched.
    enableRamping = false;
    entryAngle = 3.0;
    double angle = 0.0;
    if (ReadRoughFinite(value, "entryAngle", angle, present))
        entryAngle = std::clamp(angle, kMinEntryAngle, kMaxEntryAngle);
    bool flag = false;
    if (value.Get("enableRamping").GetBool(flag, true))
        enableRamping = flag;

    // Checks that the key reads as a bool; the value in flag is not used, since the shared reader
    // has taken it.
    if (!value.Get("enabled").GetBool(flag))
        ok = false;
    if (value.Get("conformal").GetBool(flag))
        conformal = flag;
    else
        ok = false;
    if (value.Get("contourPath").GetBool(flag))
        contourPath = flag;
    else
        ok = false;
    int number = 0;
    if (!value.Get("rpm").GetInt(number, true))
        ok = false;
    if (!value.Get("millType").GetInt(number, true)) {
        // number is shared with the rpm check above. Without this reset, a file with an rpm of
        // 1000 and no millType could end up with millType 1.
        number = 0;
        ok = false;
    }
    millType = number != 0 ? 1 : 0;
    // Runs even when ok is false, because members may have changed before the missing key was met.
    Invalidate();
    return ok;
}
