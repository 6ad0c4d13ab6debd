/*
 * Moves a contour or pocket operation's settings into plain dialog values and back, and checks
 * them in between. Lengths stay in millimetres throughout, while the stepover is held as a
 * percentage of the tool diameter, so reading and writing both need the tool. The remaining
 * functions prepare picked paths, the picking radius and the selection text.
 */
#include "ContourValues.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>

#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/Tool.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

constexpr double kContourStepoverWithoutTool = 50.0;
constexpr double kLeastStartStepdownMM = 0.01;
constexpr double kRadiusWithoutTool = 3.0, kSmallestRadius = 0.025, kRadiusOfTinyTool = 1.0;
constexpr const char* kPolylinesSelected = "{} Polylines Selected";

}  // namespace

ContourValues ContourValuesFrom(CMachineOp& op, bool isPocket, bool displayMM)
{
    ContourValues values;
    values.tool = op.GetTool();
    values.isPocket = isPocket;
    values.displayMM = displayMM;
    CMachineOp2D* op2d = AsMachineOp2D(&op);
    const double diameter = UsableDiameter(values.tool);
    const double stepover = op2d ? Shown(op2d->GetStepover().GetMM()) : 0.0;
    // A 2.4 mm stepover with a 6 mm tool gives 40 percent, then clamped to the allowed range.
    // Without a usable diameter the division is skipped and 50 is used.
    values.stepoverPercent =
        diameter > 0 ? std::clamp(stepover / diameter * 100.0, kMinStepoverPercent, kMaxStepoverPercent)
                     : kContourStepoverWithoutTool;
    values.stepdown = std::max(op2d ? Shown(op2d->GetStepdown().GetMM()) : 0.0, kLeastStartStepdownMM);
    values.feedrate = Shown(op.GetFeedrate().GetMM());
    values.plungerate = Shown(op.GetPlungeRate().GetMM());
    values.rpm = op.GetRPM();
    return values;
}

// Removes paths with fewer than two points or with a NaN or infinite coordinate; the others keep
// their order.
void DropUnusableContours(std::vector<OpContour>& contours)
{
    const auto unusable = [](const OpContour& contour) {
        return contour.path.points.size() < 2 ||
               std::any_of(contour.path.points.begin(), contour.path.points.end(), [](const auto& p) {
            return !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        });
    };
    contours.erase(std::remove_if(contours.begin(), contours.end(), unusable), contours.end());
}

// A 6 mm tool gives 3 mm. A 0.04 mm tool gives 0.02, below the 0.025 limit, so 1 mm is returned,
// as it is for a non-finite diameter.
double ContourPickRadius(const std::shared_ptr<CTool>& tool)
{
    if (!tool)
        return kRadiusWithoutTool;
    const double radius = tool->GetDiameterMM() / 2.0;
    return std::isfinite(radius) && radius >= kSmallestRadius ? radius : kRadiusOfTinyTool;
}

void WriteContourValues(const ContourValues& values, CMachineOp& op)
{
    CMachineOp2D* op2d = AsMachineOp2D(&op);
    op.SetTool(values.tool);
    if (op2d) {
        op2d->SetStepover(Dimension::FromMM(values.stepoverPercent * UsableDiameter(values.tool) / 100.0));
        op2d->SetStepdown(Dimension::FromMM(values.stepdown));
    }
    op.SetFeedrate(Dimension::FromMM(values.feedrate));
    op.SetPlungeRate(Dimension::FromMM(values.plungerate));
    op.SetRPM(values.rpm);
}

std::optional<FieldProblem> CheckContourValues(const ContourValues& v)
{
    using F = ContourField;
    if (!UsableTool(v.tool))
        return FieldProblem{static_cast<int>(F::Tool), Tr("No tool selected")};
    if (v.polylineCount < 1)
        return FieldProblem{static_cast<int>(F::Polylines), Tr("No polylines selected")};
    // All messages are built first and the loop reports the first one present, so the table's
    // order decides which field is named. Stepover is checked only for a pocket.
    const std::pair<F, std::optional<std::wstring>> checks[] = {
        {F::RPM, IntegerRangeMessage(v.rpm, kMinRPM, kMaxRPM, Tr("RPM"))},
        {F::Stepover, v.isPocket ? NumberRangeMessage(v.stepoverPercent, 1, kMinStepoverPercent,
                                                      kMaxStepoverPercent, Tr("Stepover"))
                                 : std::nullopt},
        {F::Stepdown, DimensionRangeMessage(v.stepdown, v.displayMM, kMinStepdownMM, kMaxStepdownMM,
                                            kMinStepdownInch, kMaxStepdownInch, Tr("Step Down"))},
        {F::Feedrate, DimensionRangeMessage(v.feedrate, v.displayMM, kMinRateMM, kMaxRateMM, kMinRateInch,
                                            kMaxRateInch, Tr("Feedrate"))},
        {F::PlungeRate, DimensionRangeMessage(v.plungerate, v.displayMM, kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch,
                                              kMaxRateInch, Tr("Plunge Rate"))},
    };
    for (const auto& [field, message] : checks)
        if (message)
            return FieldProblem{static_cast<int>(field), *message};
    return std::nullopt;
}

// Falls back to English when the translation lacks a plain {} and would lose the count, or when
// formatting it throws, as "{} of {}" would with one argument. A count of 3 gives "3 Polylines
// Selected" in English.
std::wstring PolylinesSelectedText(int count)
{
    const std::wstring english = fmt::format(fmt::runtime(ToWide(kPolylinesSelected)), count);
    const std::wstring translated = Tr(kPolylinesSelected);
    if (translated.find(L"{}") == std::wstring::npos)
        return english;
    try {
        return fmt::format(fmt::runtime(translated), count);
    } catch (const fmt::format_error&) {
        return english;
    }
}
