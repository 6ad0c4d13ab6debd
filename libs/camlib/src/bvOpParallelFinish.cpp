/*
 * Holds the settings of a finishing operation made of parallel passes, with their JSON form and
 * the point heap it owns. The setters store a value and invalidate the toolpath, since it no
 * longer fits the settings. FromJSON works in two stages: the shared reader fills the common
 * members, then the numbers it may have let through are checked again and put back where needed.
 */
#include "camlib/bvOpParallelFinish.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"

namespace {

// The smallest step-over accepted from JSON: 0.001 itself passes, 0.0009 is refused.
constexpr double kMinimumStepoverMM = 0.001;

// The length under key when it reads as a finite number; a value that does
// not is refused with a log line and the member keeps its value.
bool ReadLength(const json_value& value, const char* key, double& mm)
{
    // The number is written to mm before it is checked, so after a false result mm may hold a
    // value that is not finite and must not be used.
    if (!value.Get(key).GetDouble(mm, true))
        return false;
    if (!std::isfinite(mm)) {
        spdlog::warn("Parallel Finish: \"{}\" is not a finite number; the current value stays", key);
        return false;
    }
    return true;
}

} // namespace

bvOpParallelFinish::bvOpParallelFinish() { tool = GetDefaultTool(); }

bvOpParallelFinish::~bvOpParallelFinish()
{
    // The heap is released explicitly here, so an operation destroyed with its heap still in place
    // does not leave it behind.
    DestroyPointHeap();
}

const char* bvOpParallelFinish::TypeKey()
{
    return "parallelfinish";
}

std::wstring bvOpParallelFinish::GetDisplayName() const
{
    return bv::Translate("Parallel Finish");
}

bool bvOpParallelFinish::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOpParallelFinish::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOpParallelFinish::SetStepover(const Dimension& value)
{
    stepover = value;
    Invalidate();
}

void bvOpParallelFinish::SetMaxAngle(double degrees)
{
    maxAngle = degrees;
    Invalidate();
}

void bvOpParallelFinish::SetLimitSurfaceAngle(bool on)
{
    limitSurfaceAngle = on;
    Invalidate();
}

void bvOpParallelFinish::SetDirection(int value)
{
    direction = value;
    Invalidate();
}

void bvOpParallelFinish::SetDontMachineTop(bool on)
{
    dontMachineTop = on;
    Invalidate();
}

json_value bvOpParallelFinish::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value);
    value["stepover"].SetDouble(stepover.GetMM());
    value["maxAngle"].SetDouble(maxAngle);
    value["dontMachineTop"].SetBool(dontMachineTop);
    value["limitSurfaceAngle"].SetBool(limitSurfaceAngle);
    // A direction other than the three known ones is written as kAlongX, which matches what
    // FromJSON makes of it.
    value["direction"].SetLong(direction == kAlongY || direction == kBoth ? direction : kAlongX);
    return value;
}

bool bvOpParallelFinish::FromJSON(const json_value& value)
{
    // The shared reader takes uuid, description, rates, speed and the tool
    // (only one that reads); what it lets through unchecked is put right below.
    const Dimension oldTolerance = tolerance, oldFeedrate = feedrate, oldPlungerate = plungerate;
    // Writes straight into the members, which is why the three old values have to be saved before
    // this call; afterwards they could not be restored.
    ReadCommonJSON(value);
    double mm = 0.0;
    if (value.Get("tolerance").GetDouble(mm, true)) {
        if (!std::isfinite(mm)) {
            spdlog::warn("Parallel Finish: \"tolerance\" is not a finite number; the current value stays");
            tolerance = oldTolerance;
        } else if (mm < MinimumTolerance().GetMM()) {
            spdlog::warn("Parallel Finish: \"tolerance\" {} mm raised to {} mm", mm, MinimumTolerance().GetMM());
        }
    }
    // Reads the key a second time only to test the raw number. A missing key skips the block and
    // leaves what the shared reader set.
    if (value.Get("feedrate").GetDouble(mm, true) && !std::isfinite(mm)) {
        spdlog::warn("Parallel Finish: \"feedrate\" is not a finite number; the current value stays");
        feedrate = oldFeedrate;
    }
    if (value.Get("plungerate").GetDouble(mm, true) && !std::isfinite(mm)) {
        spdlog::warn("Parallel Finish: \"plungerate\" is not a finite number; the current value stays");
        plungerate = oldPlungerate;
    }
    if (ReadLength(value, "stepover", mm)) {
        // Passes no distance apart never end.
        if (mm >= kMinimumStepoverMM)
            stepover = Dimension::FromMM(mm);
        else
            spdlog::warn("Parallel Finish: \"stepover\" {} mm is below {} mm; the current value stays", mm,
                         kMinimumStepoverMM);
    }

    bool flag = false;
    if (value.Get("enabled").GetBool(flag, true))
        enabled = flag;
    if (value.Get("dontMachineTop").GetBool(flag, true))
        dontMachineTop = flag;
    if (value.Get("limitSurfaceAngle").GetBool(flag, true))
        limitSurfaceAngle = flag;

    double angle = 0.0;
    // A number that is not finite is passed over, and the clamp below then works on the current
    // angle. A stored 120 ends as 90, and a current -1 as 0.
    if (value.Get("maxAngle").GetDouble(angle, true) && std::isfinite(angle))
        maxAngle = angle;
    // Also a value that was not read: a loaded operation never keeps -1.
    maxAngle = std::clamp(maxAngle, 0.0, 90.0);

    int dir = kAlongX;
    // A missing direction resets to kAlongX instead of keeping the current one, so the result does
    // not depend on what the operation held before.
    if (!value.Get("direction").GetLong(dir, true))
        dir = kAlongX;
    direction = dir == kAlongY || dir == kBoth ? dir : kAlongX;
    return true;
}

void bvOpParallelFinish::CreatePointHeap()
{
    pointHeap.heap = PointHeap::Create();
}

void bvOpParallelFinish::DestroyPointHeap()
{
    // Also reached from the destructor, and so also for an operation whose heap was never created.
    pointHeap.heap.Destroy();
}
