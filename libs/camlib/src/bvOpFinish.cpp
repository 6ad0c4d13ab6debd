/*
 * Combines a waterline, a parallel and a pencil operation into one finishing operation. The
 * composite keeps its own copy of the shared settings, and its setters pass each value on to the
 * operations that use it, so the settings should be changed through them. Generate runs the three
 * in a fixed order, leaving out the parallel part for a 2D finish, and counts as calculated only
 * when all the parts that ran succeed. Post writes them in the same order, and JSON holds only the
 * composite's settings, from which FromJSON sets up the parts again.
 */
#include "camlib/bvOpFinish.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/OpCommon.h"
#include "camlib/Output.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpWaterline.h"

namespace {

// Steps no distance apart give levels or passes that never end.
constexpr double kMinimumStepMM = 0.001;

// A step in millimetres under key, or false (with a log line when the value
// is there but unusable) so that the setting keeps its value.
bool ReadStep(const json_value& value, const char* key, double& mm)
{
    // The checked reader turns away what is not a positive length. The limit below then catches
    // positive but tiny steps: 0.0005 is refused, while 0.001 itself passes.
    if (!ReadCheckedLength(value, key, mm, LengthRule::kPositive))
        return false;
    if (mm < kMinimumStepMM) {
        spdlog::warn("Finish Operation: \"{}\" {} mm is below {} mm; the current value stays", key, mm,
                     kMinimumStepMM);
        return false;
    }
    return true;
}

bool ReadFinite(const json_value& value, const char* key, double& number)
{
    // A missing key or a value of another type fails silently; only a number that is not finite is
    // logged. The caller's variable may already hold that number, so it must be used only after a
    // true result.
    if (!value.Get(key).GetDouble(number, true))
        return false;
    if (!std::isfinite(number)) {
        spdlog::warn("Finish Operation: \"{}\" is not a finite number; the current value stays", key);
        return false;
    }
    return true;
}

bool IsKnownDirection(int value)
{
    return value == 0 || value == 1 || value == 2;
}

} // namespace

bvOpFinish::bvOpFinish()
    : waterlineOp(std::make_unique<bvOpWaterline>()), parallelOp(std::make_unique<bvOpParallelFinish>()),
      pencilOp(std::make_unique<bvOpPencil>()), tool(GetDefaultTool())
{
    // Setting each member to its own value looks idle, but the setters carry the defaults on to
    // the three operations, which would otherwise start with settings of their own.
    SetStepdown(stepdown);
    SetStepover(stepover);
    SetFeedrate(feedrate);
    SetPlungeRate(plungerate);
    SetRPM(rpm);
    waterlineOp->SetDepthFirst(true);
    waterlineOp->SetEnableArcFit(false);
    SetFinishType(k3D);
    SetMaxAngle(45.0);
    pencilOp->SetCutoutOnly(false);
    pencilOp->SetEnableArcFit(false);
    SetTolerance(tolerance);
    SetDirection(0);
    pencilOp->SetEnabled(true);
    parallelOp->SetEnabled(true);
    waterlineOp->SetEnabled(true);
}

// The three operations are copied as objects, so a change to one composite does not reach the
// other's parts. The tool is a shared pointer, and both composites go on using the same tool
// object.
bvOpFinish::bvOpFinish(const bvOpFinish& other)
    : CMachineOp3D(other), waterlineOp(std::make_unique<bvOpWaterline>(*other.waterlineOp)),
      parallelOp(std::make_unique<bvOpParallelFinish>(*other.parallelOp)),
      pencilOp(std::make_unique<bvOpPencil>(*other.pencilOp)), feedrate(other.feedrate),
      plungerate(other.plungerate), tolerance(other.tolerance), stepover(other.stepover), stepdown(other.stepdown),
      rpm(other.rpm), direction(other.direction), finishType(other.finishType), enabled(other.enabled),
      selected(other.selected), maxAngle(other.maxAngle), dontMachineTop(other.dontMachineTop), tool(other.tool),
      region(other.region)
{
}

// Defined here because a unique_ptr can only delete a complete type, and this is where the three
// operation headers are included.
bvOpFinish::~bvOpFinish() = default;

const char* bvOpFinish::TypeKey()
{
    return "compositefinish";
}

// The three operations have different types; the casts to their common base let one plain lambda
// serve them all.
template <class F>
void bvOpFinish::ForEachOp(F&& apply)
{
    apply(static_cast<CMachineOp3D&>(*waterlineOp));
    apply(static_cast<CMachineOp3D&>(*parallelOp));
    apply(static_cast<CMachineOp3D&>(*pencilOp));
}

std::wstring bvOpFinish::GetDisplayName() const
{
    if (finishType == k3D)
        return bv::Translate("3D Finish Operation");
    if (finishType == k25D)
        return bv::Translate("2.5D Finish Operation");
    return bv::Translate("2D Finish Operation");
}

void bvOpFinish::ClearToolpath()
{
    ForEachOp([](CMachineOp3D& op) { op.ClearToolpath(); });
    Invalidate();
}

void bvOpFinish::SetTool(std::shared_ptr<CTool> value)
{
    // A null tool is ignored and the current one stays, but the toolpath is invalidated either
    // way. The composite and its three operations share one tool object.
    if (value) {
        tool = value;
        ForEachOp([&](CMachineOp3D& op) { op.SetTool(value); });
    }
    Invalidate();
}

void bvOpFinish::SetRPM(int value)
{
    rpm = value;
    ForEachOp([&](CMachineOp3D& op) { op.SetRPM(value); });
}

std::shared_ptr<CMachineOp> bvOpFinish::Clone() const
{
    // Same uuid and description, so that the job can match the copy with the
    // operation it replaces; nothing computed comes along.
    auto copy = std::make_shared<bvOpFinish>(*this);
    // The copy constructor also copies the three operations, so whatever toolpaths they carry are
    // dropped here.
    copy->ClearToolpath();
    return copy;
}

void bvOpFinish::SetFeedrate(const Dimension& value)
{
    feedrate = value;
    ForEachOp([&](CMachineOp3D& op) { op.SetFeedrate(value); });
}

void bvOpFinish::SetPlungeRate(const Dimension& value)
{
    plungerate = value;
    ForEachOp([&](CMachineOp3D& op) { op.SetPlungeRate(value); });
}

void bvOpFinish::SetTolerance(const Dimension& value)
{
    // The adjusted tolerance is what is stored and handed on, not the raw value, so the composite
    // and its parts agree on the same number.
    tolerance = ApplyMinimumTolerance(value);
    ForEachOp([&](CMachineOp3D& op) { op.SetTolerance(tolerance); });
    Invalidate();
}

void bvOpFinish::SetSelected(bool value)
{
    selected = value;
    ForEachOp([&](CMachineOp3D& op) { op.SetSelected(value); });
}

bool bvOpFinish::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOpFinish::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOpFinish::SetStepover(const Dimension& value)
{
    stepover = value;
    // Only the parallel passes take the step-over; the waterline levels take the step-down
    // instead.
    parallelOp->SetStepover(value);
    Invalidate();
}

void bvOpFinish::SetStepdown(const Dimension& value)
{
    stepdown = value;
    waterlineOp->SetStepdown(value);
    Invalidate();
}

void bvOpFinish::SetMaxAngle(double degrees)
{
    maxAngle = degrees;
    // One angle is the lower limit of the waterline part and the upper limit of the parallel part.
    // At 45 the two meet at 45 degrees; setting only one of them would leave a gap or an overlap
    // between the parts.
    waterlineOp->SetMinAngle(degrees);
    parallelOp->SetMaxAngle(degrees);
    Invalidate();
}

void bvOpFinish::SetDirection(int value)
{
    direction = value;
    parallelOp->SetDirection(value);
    Invalidate();
}

void bvOpFinish::SetDontMachineTop(bool on)
{
    dontMachineTop = on;
    parallelOp->SetDontMachineTop(on);
    Invalidate();
}

bool bvOpFinish::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net,
                          const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                          std::shared_ptr<bv::progress> progress)
{
    // A disabled operation counts as done, not as failed: it returns true, makes nothing, and
    // leaves its calculated state as it was.
    if (!enabled) {
        progress->Finish();
        return true;
    }
    Invalidate();
    // Checked before the child steps are made, since making them clears a cancel.
    if (progress->IsCancelled())
        return false;
    // Refused before the waterline passes are made, not after.
    if (finishType != k2D)
        parallelOp->CheckWork(setupRegion, origin);
    progress->CreateChildren(3);
    // A run cut short keeps none of its parts: what one part finished is no
    // finishing of the whole, and would only hold memory.
    const auto stopped = [&] {
        ClearToolpath();
        return false;
    };
    // Both tests are needed: a part can report success although a cancel arrived while it was
    // ending.
    if (!waterlineOp->Generate(model, net, box, setupRegion, origin, progress->GetChild(0)) ||
        progress->IsCancelled())
        return stopped();
    if (finishType != k2D) {
        if (!parallelOp->Generate(model, net, box, setupRegion, origin, progress->GetChild(1)) ||
            progress->IsCancelled())
            return stopped();
    }
    // Finished here for the 2D case as well, where no parallel part ran to fill its share of the
    // progress.
    progress->GetChild(1)->Finish();
    if (!pencilOp->Generate(model, net, box, setupRegion, origin, progress->GetChild(2)) || progress->IsCancelled())
        return stopped();
    progress->Finish();
    MarkCalculated();
    return true;
}

bool bvOpFinish::Post(COutput& output, std::shared_ptr<bv::progress> progress)
{
    // An operation that is disabled or not selected writes nothing and still returns true, so
    // posting can go on with the next one.
    if (enabled && selected) {
        // Making the children clears a cancel, so one that came first is taken here.
        if (progress->IsCancelled())
            return false;
        progress->CreateChildren(3);
        output.Comment("Finish Operation");
        // Counts along with the list below, giving each operation its own share of the progress.
        int child = 0;
        for (CMachineOp* op : {static_cast<CMachineOp*>(waterlineOp.get()), static_cast<CMachineOp*>(parallelOp.get()),
                               static_cast<CMachineOp*>(pencilOp.get())})
            if (!op->Post(output, progress->GetChild(child++)) || progress->IsCancelled())
                return false;
    }
    progress->Finish();
    return true;
}

json_value bvOpFinish::ToJSON() const
{
    json_value value = json_value::Object();
    value["type"].SetString(TypeKey());
    value["tolerance"].SetDouble(tolerance.GetMM());
    value["stepover"].SetDouble(stepover.GetMM());
    value["stepdown"].SetDouble(stepdown.GetMM());
    value["feedrate"].SetDouble(feedrate.GetMM());
    value["plungerate"].SetDouble(plungerate.GetMM());
    value["finishType"].SetInt(finishType);
    value["maxAngle"].SetDouble(maxAngle);
    value["enabled"].SetBool(enabled);
    value["rpm"].SetLong(rpm);
    value["dontMachineTop"].SetBool(dontMachineTop);
    value["uuid"].SetString(GetUUID());
    value["description"].SetString(GetDescription());
    if (tool)
        value["tool"] = tool->ToJSON();
    // An unknown direction is written as 0, the same value that FromJSON falls back to.
    value["direction"].SetLong(IsKnownDirection(direction) ? direction : 0);
    return value;
}

bool bvOpFinish::FromJSON(const json_value& value)
{
    double mm = 0.0;
    if (ReadFinite(value, "tolerance", mm)) {
        // This only logs; the raising itself happens in SetTolerance.
        if (mm < MinimumTolerance().GetMM())
            spdlog::warn("Finish Operation: \"tolerance\" {} mm raised to {} mm", mm, MinimumTolerance().GetMM());
        SetTolerance(Dimension::FromMM(mm));
    }
    if (ReadStep(value, "stepover", mm))
        SetStepover(Dimension::FromMM(mm));
    if (ReadStep(value, "stepdown", mm))
        SetStepdown(Dimension::FromMM(mm));
    if (ReadFinite(value, "feedrate", mm))
        SetFeedrate(Dimension::FromMM(mm));
    if (ReadFinite(value, "plungerate", mm))
        SetPlungeRate(Dimension::FromMM(mm));
    double angle = 0.0;
    // Held to the range from 0 to 90: a stored 120 becomes 90, and -5 becomes 0.
    if (ReadFinite(value, "maxAngle", angle))
        SetMaxAngle(std::clamp(angle, 0.0, 90.0));
    bool flag = false;
    if (value.Get("enabled").GetBool(flag, true))
        enabled = flag;
    if (value.Get("dontMachineTop").GetBool(flag, true))
        SetDontMachineTop(flag);

    std::string uuid;
    value.Get("uuid").GetString(uuid);
    SetUUID(uuid);
    std::wstring name;
    if (value.Get("description").GetString(name) && !name.empty())
        SetDescription(name);

    // A tool that does not read leaves the current one: a default-constructed
    // tool has no size and would make every generator degenerate.
    const json_value& toolValue = value.Get("tool");
    if (toolValue.IsObject()) {
        auto read = std::make_shared<CTool>();
        // The new tool object is filled first and handed over only when it read whole, so a failed
        // read cannot leave a half-set tool in use.
        if (read->FromJSON(toolValue))
            SetTool(read);
    }
    // The composite's own speed only: the operations keep the tool's.
    int number = 0;
    if (value.Get("rpm").GetLong(number, true))
        rpm = number;
    int dir = 0;
    // Unlike the other settings, a missing or unknown direction does not keep the current value
    // but resets it to 0.
    if (!value.Get("direction").GetLong(dir, true) || !IsKnownDirection(dir))
        dir = 0;
    SetDirection(dir);
    if (value.Get("finishType").GetInt(number, true))
        finishType = number;
    return true;
}
