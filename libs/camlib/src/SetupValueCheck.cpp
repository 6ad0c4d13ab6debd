#include "camlib/SetupValueCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "bv/BoundingBox.h"
#include "bv/RangeEndText.h"
#include "bv/dimension.h"
#include "bv/Polyline.h"
#include "bv/UserDecimals.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/OpStockPasses.h"
#include "camlib/OperationLimits.h"
#include "camlib/OperationValueRanges.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

namespace {

// The dialogs' decimals: three for millimetres, four for inches.
constexpr int kRefusalDecimals = 3, kInchRefusalDecimals = 4;

// The unit the user reads a value in: a length or a rate in inches for an
// inch user, anything else as it is kept.
struct ShownUnit {
    double scale = 1.0;
    int decimals = kRefusalDecimals;
};

ShownUnit ShownIn(std::string_view unit, bool inch, bool whole)
{
    if (whole)
        return {1.0, 0};
    const bool length = unit == "mm" || unit == "mm/min";
    return length && inch ? ShownUnit{25.4, kInchRefusalDecimals} : ShownUnit{};
}

// The dialogs' message: the range that unit's field takes, in the unit and the
// decimal convention the user reads. A tool's lengths carry their unit, as the
// tool may be kept in another than the interface's.
std::wstring RangeRefusalText(const char* name, const char* unit, ValueRange range, bool inch, bool whole = false,
                              bool ofTool = false)
{
    const ShownUnit shown = ShownIn(unit, inch, whole);
    const std::wstring suffix = ofTool && std::string_view(unit) == "mm" ? (inch ? L" in" : L" mm") : L"";
    const std::wstring least =
        InUserDecimals(RangeEndToWString(range.LeastFor(inch) / shown.scale, shown.decimals, true)) + suffix;
    const std::wstring most =
        InUserDecimals(RangeEndToWString(range.MostFor(inch) / shown.scale, shown.decimals, false)) + suffix;
    // A lower end the field refuses is not one to be "between".
    if (range.aboveMin)
        return bv::TranslateFormat(ofTool ? "Its tool's {} must be above '{}' and at most '{}'"
                                          : "{} must be above '{}' and at most '{}'",
                                   bv::Translate(name), least, most);
    return bv::TranslateFormat(ofTool ? "Its tool's {} must be between '{}' and '{}'"
                                      : "{} must be between '{}' and '{}'",
                               bv::Translate(name), least, most);
}

std::optional<std::wstring> ValueRangeProblem(double value, ValueRange range, const char* name, const char* unit,
                                              bool inch, bool whole = false)
{
    if (std::isfinite(value) && range.min <= value && value <= range.max)
        return std::nullopt;
    return RangeRefusalText(name, unit, range, inch, whole);
}

std::optional<std::wstring> PositionProblem(const Point& p, const char* name, bool inch)
{
    for (const double v : {p.x, p.y, p.z})
        if (auto problem = ValueRangeProblem(v, kSetupPositionRange, name, "mm", inch))
            return problem;
    return std::nullopt;
}

// The operation's values against the ranges its dialog and a job file hold
// them to: one table for all three. A value of the operation's tool is named
// as the tool's.
std::optional<std::wstring> OperationValueProblem(const CMachineOp& op, bool inch)
{
    if (const std::optional<OpValueOutside> outside = FirstValueOutsideRange(op)) {
        const OpValueField& field = outside->field;
        return op.GetDescription() + L": " + RangeRefusalText(field.name, field.unit, field.range, inch, field.whole);
    }
    if (const std::optional<OpValueOutside> outside = FirstToolValueOutsideRange(op)) {
        const OpValueField& field = outside->field;
        // Named in the tool's own unit, the one the user made it in.
        return op.GetDescription() + L": " +
               RangeRefusalText(field.name, field.unit, field.range, op.GetTool()->GetUnits() == Dimension::kInch,
                                field.whole, true);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> OutlineProblem(const CPolyline& outline, int unit)
{
    for (const Point& p : outline)
        if (auto problem = PositionProblem(p, "Machining Boundary", unit == Dimension::kInch))
            return problem;
    return std::nullopt;
}

std::optional<std::wstring> RetractHeightProblem(double mm, int unit)
{
    // A negative height is one not set: the default is used.
    if (std::isfinite(mm) && mm < 0.0)
        return std::nullopt;
    if (kRetractHeightRange.Holds(mm))
        return std::nullopt;
    return RangeRefusalText("Retract Height", "mm", kRetractHeightRange, unit == Dimension::kInch);
}

std::optional<std::wstring> SetupValueProblem(const cam_setup& setup, int unit)
{
    const bool inch = unit == Dimension::kInch;
    std::optional<std::wstring> problem = PositionProblem(setup.GetProgramZero().GetOrigin(), "Program Zero", inch);
    if (!problem)
        problem = ValueRangeProblem(setup.GetProgramZero().GetIndexAngle(), {-360.0, 360.0}, "Index Angle", "°",
                                    inch, true);
    if (!problem)
        problem = ValueRangeProblem(setup.GetMaxDepth(), kSetupLengthRange, "Max Depth", "mm", inch);
    // Machining the whole stock keeps a margin of 0, below the dialog's least.
    if (!problem && setup.GetMachineMargin() != 0.0)
        problem = ValueRangeProblem(setup.GetMachineMargin(),
                                    EitherUnit(kMinMarginMM, kMaxMarginMM, kMinMarginInch, kMaxMarginInch),
                                    "Distance Around Geometry", "mm", inch);
    if (!problem)
        if (const std::shared_ptr<CStock> stock = setup.GetStock()) {
            const BoundingBox box = stock->GetBoundingBox();
            const Point size = box.max - box.min;
            for (const double v : {size.x, size.y, size.z})
                if (!problem)
                    problem = ValueRangeProblem(v, kSetupLengthRange, "Stock", "mm", inch);
            if (!problem)
                problem = PositionProblem(box.min, "Stock", inch);
        }
    for (const auto* list : {&setup.GetBoundaries(), &setup.GetExclusions()})
        for (const MachineBoundary& outline : *list)
            if (!problem)
                problem = OutlineProblem(outline.GetPolyline(), unit);
    if (problem)
        return problem;
    for (const auto& op : setup.GetOps())
        if (op->IsEnabled())
            if (auto opProblem = OperationValueProblem(*op, inch))
                return opProblem;
    return std::nullopt;
}
