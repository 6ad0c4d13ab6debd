/*
 * Supplies what machining operations share: a usable uuid, a description with a fallback, the
 * posting of a move list and the common JSON fields. PostToolpath replays the moves into a COutput
 * while a progress object counts the steps and carries the cancel. WriteCommonJSON and
 * ReadCommonJSON are a pair and must agree on keys, units and the feedrate flag. The casts at the
 * end tell whether an operation is of the 2D or the 3D kind.
 */
#include "camlib/MachineOp.h"

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/Identifiers.h"
#include "camlib/Output.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

namespace {
constexpr double kMinimumToleranceMM = 0.001;
constexpr std::size_t kMinimumUUIDLength = 6;
}  // namespace

Dimension MinimumTolerance() { return Dimension::FromMM(kMinimumToleranceMM); }

// A tolerance of 0.0004 mm comes back as 0.001 mm, while 0.02 mm comes back as it was given.
Dimension ApplyMinimumTolerance(const Dimension& tolerance)
{
    return tolerance.GetMM() < kMinimumToleranceMM ? MinimumTolerance() : tolerance;
}

CMachineOp::CMachineOp() { NewUUID(); }

// Text under six characters, the empty one included, is replaced by a generated uuid: "MOP12" is
// replaced, "MOP123" is kept.
void CMachineOp::SetUUID(const std::string& text)
{
    uuid = text.size() < kMinimumUUIDLength ? MakeUUID("MOP") : text;
}

std::wstring CMachineOp::GetDescription() const
{
    return description.empty() ? GetDisplayName() : description;
}

// False means cancelled: moves already written stay in the output and Finish is not called. A
// disabled or unselected operation writes nothing and still succeeds.
bool CMachineOp::PostToolpath(COutput& output, const std::shared_ptr<bv::progress>& progress, const MoveList& moves,
                              const std::wstring& passText, const char* comment)
{
    if (IsEnabled() && IsSelected()) {
        // Starting the steps clears a cancel, so one that came first is taken here.
        if (progress->IsCancelled())
            return false;
        progress->SetSteps(static_cast<int>(moves.size()), passText);
        output.Comment(comment);
        for (const auto& move : moves)
            if (!move->OutputUnlessCancelled(output, *progress) || !progress->Step())
                return false;
    }
    progress->Finish();
    return true;
}

void CMachineOp::WriteCommonJSON(json_value& value, bool withFeedrate) const
{
    value["type"].SetString(GetTypeKey());
    value["uuid"].SetString(uuid);
    // An operation without a description stores its display name, which a later read then sets as
    // its description.
    value["description"].SetString(GetDescription());
    value["enabled"].SetBool(IsEnabled());
    value["tolerance"].SetDouble(GetTolerance().GetMM());
    value["plungerate"].SetDouble(GetPlungeRate().GetMM());
    if (withFeedrate)
        value["feedrate"].SetDouble(GetFeedrate().GetMM());
    value["rpm"].SetInt(GetRPM());
    if (std::shared_ptr<CTool> tool = GetTool())
        value["tool"] = tool->ToJSON();
}

// Fields are read independently: a failed one turns the result false but the rest are still
// applied, so false can leave the operation partly changed.
bool CMachineOp::ReadCommonJSON(const json_value& value, bool withFeedrate)
{
    bool ok = true;
    std::string text;
    value.Get("uuid").GetString(text);
    SetUUID(text);

    std::wstring name;
    if (value.Get("description").GetString(name)) {
        if (!name.empty())
            SetDescription(name);
    } else {
        ok = false;
    }

    bool enabled = false;
    if (value.Get("enabled").GetBool(enabled))
        SetEnabled(enabled);
    else
        ok = false;

    double number = 0.0;
    if (value.Get("tolerance").GetDouble(number, true))
        SetTolerance(Dimension::FromMM(number));
    else
        ok = false;
    if (value.Get("plungerate").GetDouble(number, true))
        SetPlungeRate(Dimension::FromMM(number));
    else
        ok = false;
    if (withFeedrate) {
        if (value.Get("feedrate").GetDouble(number, true))
            SetFeedrate(Dimension::FromMM(number));
        else
            ok = false;
    }

    // A tool that does not read leaves the current one: a default-constructed
    // tool has no size and would make every generator degenerate.
    const json_value& toolValue = value.Get("tool");
    // A missing tool is no failure, since an operation without one writes no such key.
    if (toolValue.IsObject()) {
        auto tool = std::make_shared<CTool>();
        if (tool->FromJSON(toolValue))
            SetTool(tool);
        else
            ok = false;
    }

    int rpm = 0;
    if (value.Get("rpm").GetInt(rpm, true))
        SetRPM(rpm);
    else
        ok = false;
    return ok;
}

// No stepdown is stored here: the value is dropped and the getter gives zero inches.
void CMachineOp2D::SetStepdown(const Dimension&) {}

Dimension CMachineOp2D::GetStepdown() const { return Dimension(Dimension::kInch, 0.0); }

void CMachineOp2D::SetStepover(const Dimension&) {}

Dimension CMachineOp2D::GetStepover() const { return Dimension(Dimension::kInch, 0.0); }

CMachineOp3D* AsMachineOp3D(CMachineOp* op) { return dynamic_cast<CMachineOp3D*>(op); }

CMachineOp2D* AsMachineOp2D(CMachineOp* op) { return dynamic_cast<CMachineOp2D*>(op); }

std::shared_ptr<CMachineOp3D> AsMachineOp3D(const std::shared_ptr<CMachineOp>& op)
{
    return std::dynamic_pointer_cast<CMachineOp3D>(op);
}

std::shared_ptr<CMachineOp2D> AsMachineOp2D(const std::shared_ptr<CMachineOp>& op)
{
    return std::dynamic_pointer_cast<CMachineOp2D>(op);
}
