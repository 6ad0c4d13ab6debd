/*
 * Shared building blocks for machining operations: splitting a depth into equal passes, emitting
 * the moves of one pass, checking steps and tools, and reading and writing settings and contours
 * as JSON. Step checks throw, while refused settings and unusable tools are logged and reported as
 * false. The readers change their output only once a value is accepted, so a caller's defaults
 * survive missing or bad keys.
 */
#include "camlib/OpCommon.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "bv/str.h"

// The step is an upper limit, as the count is rounded up and the depth then shared equally. From 0
// down to -10 with a step of 3, 10 / 3 rounds up to 4 passes of 2.5 each.
DepthPasses::DepthPasses(double top, double bottom, double step) : top(top), bottom(bottom)
{
    const double depth = top - bottom;
    // An unset (hugely negative) step gives a count of 0, raised to 1.
    const double passes = std::ceil(depth / step);
    // NaN comes from 0 / 0, no depth and no step, and counts as one pass. A zero depth with a
    // positive step also gives one pass, at the top; a bottom at least one full step above the top
    // gives none.
    if (std::isnan(passes))
        count = 1.0;
    else if (passes > 0.0)
        count = passes;
    else
        count = passes <= -1.0 ? 0.0 : 1.0;
}

// i counts from 0, so the last pass lands on the bottom; the max keeps rounding from taking it any
// lower.
double DepthPasses::At(double i) const { return std::max(top - (i + 1.0) * ((top - bottom) / count), bottom); }

// The pass must hold at least one point, since the first one sets where the tool travels and how
// deep it plunges. Ending with a retract lets the next pass begin with a rapid move.
void AppendPass(MoveList& moves, const CPolyline& pass)
{
    const Pointf start(pass.points.front());
    moves.push_back(std::make_shared<CXYRapidMove>(start));
    moves.push_back(std::make_shared<CPlungeMove>(start.z));
    moves.push_back(MakeMultiLinearMove(pass));
    moves.push_back(std::make_shared<CRetractMove>());
}

void RequirePositiveStep(double mm, const char* what)
{
    // Written as a negated test so that NaN is refused along with infinity, zero and negative
    // values.
    if (!(std::isfinite(mm) && mm > 0.0))
        throw bv::Exception(std::string("The ") + what + " must be a positive length.");
}

void RequirePositiveStep(const Dimension& step, const char* what, bool unsetOk)
{
    if (unsetOk && !step.IsSet())
        return;
    RequirePositiveStep(step.GetMM(), what);
}

bool HasUsableTool(const std::shared_ptr<CTool>& tool, const std::wstring& operation)
{
    if (!tool) {
        spdlog::warn("{}: no tool, nothing is generated", ToUtf8(operation));
        return false;
    }
    if (!tool->IsValid()) {
        spdlog::warn("{}: the tool has no usable size, nothing is generated", ToUtf8(operation));
        return false;
    }
    return true;
}

// Returns true only when out was set. A value that does not read as a number fails silently; a
// number that breaks the rule is also logged.
bool ReadCheckedLength(const json_value& value, const char* key, double& out, LengthRule rule)
{
    double number = 0.0;
    if (!value.Get(key).GetDouble(number, true))
        return false;
    const bool accepted =
        std::isfinite(number) && (rule == LengthRule::kPositive ? number > 0.0 : number >= 0.0);
    if (!accepted) {
        spdlog::warn("Operation setting \"{}\" refused: {} is not a {} length", key, number,
                     rule == LengthRule::kPositive ? "positive" : "non-negative");
        return false;
    }
    out = number;
    return true;
}

void ReadFiniteNumber(const json_value& value, const char* key, double& out)
{
    double number = 0.0;
    if (value.Get(key).GetDouble(number, true) && std::isfinite(number))
        out = number;
}

void WriteEnabled(json_value& value, bool enabled) { value["enabled"].SetDouble(enabled ? 1.0 : 0.0); }

void ReadEnabled(const json_value& value, bool& enabled)
{
    bool flag = false;
    if (value.Get("enabled").GetBool(flag, true))
        enabled = flag;
}

void WriteStepKeys(json_value& value, double stepdownMM, double stepoverMM)
{
    value["stepdown"].SetDouble(stepdownMM);
    value["stepover"].SetDouble(stepoverMM);
}

void ReadStepKeys(const json_value& value, double& stepdownMM, double& stepoverMM, bool oldFormIsStepdownToo,
                  const char* kind, LengthRule stepdownRule)
{
    // The presence of "stepover" marks the newer form, where each key is checked on its own and
    // one refusal does not stop the other. Without it, "stepdown" holds the step-over: a lone
    // "stepdown" of 2 sets stepoverMM to 2, and stepdownMM too only if oldFormIsStepdownToo. It
    // must then be positive whatever stepdownRule allows, because it becomes a step-over.
    if (value.HasMember("stepover")) {
        ReadCheckedLength(value, "stepdown", stepdownMM, stepdownRule);
        ReadCheckedLength(value, "stepover", stepoverMM, LengthRule::kPositive);
        return;
    }
    if (!value.HasMember("stepdown"))
        return;
    double old = stepoverMM;
    if (!ReadCheckedLength(value, "stepdown", old, LengthRule::kPositive))
        return;
    stepoverMM = old;
    if (oldFormIsStepdownToo)
        stepdownMM = old;
    spdlog::warn("{} stored in the older form: \"stepdown\" {} is read as the step-over{}", kind, old,
                 oldFormIsStepdownToo ? " and the step-down" : ", the step-down keeps its value");
}

void OpWithContours::AddContour(const OpContour& contour)
{
    contours.push_back(contour);
    Invalidate();
}

void OpWithContours::ClearContours()
{
    contours.clear();
    Invalidate();
}

void OpWithContours::WriteContours(json_value& value) const
{
    json_value& list = value["contours"];
    list.SetArray();
    for (const OpContour& contour : contours)
        list.Append(contour.ToJSON());
}

// Adds to the contours already held, so call ClearContours first to replace them. Anything but an
// array changes nothing.
void OpWithContours::ReadContours(const json_value& value)
{
    const json_value& list = value.Get("contours");
    if (!list.IsArray())
        return;
    for (int i = 0; i < list.Size(); ++i) {
        OpContour contour;
        contour.FromJSON(list.Item(i));
        AddContour(contour);
    }
}
