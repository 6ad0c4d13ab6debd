#include "camlib/SetupValueCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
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

constexpr int kRefusalDecimals = 3;

bool ValueWithinRange(double value, double min, double max) { return std::isfinite(value) && min <= value && value <= max; }

// The dialogs' message, in millimetres.
std::wstring RangeRefusalText(const char* name, double min, double max, int decimals)
{
    return bv::TranslateFormat("{} must be between '{}' and '{}'", bv::Translate(name),
                               DoubleToWString(min, decimals), DoubleToWString(max, decimals));
}

std::optional<std::wstring> ValueRangeProblem(double value, double min, double max, const char* name,
                                         int decimals = kRefusalDecimals)
{
    if (ValueWithinRange(value, min, max))
        return std::nullopt;
    return RangeRefusalText(name, min, max, decimals);
}

// A length entered in either unit: the wider of the two ranges.
std::optional<std::wstring> LengthRangeProblem(double mm, double minMM, double maxMM, double minInch, double maxInch,
                                             const char* name)
{
    return ValueRangeProblem(mm, std::min(minMM, minInch * 25.4), std::max(maxMM, maxInch * 25.4), name);
}

// A value of an operation's tool, named as the tool's and, for a length, in
// the tool's own unit, which is the unit the user made it in.
std::wstring ToolRefusalText(const OpValueOutside& outside, bool inch)
{
    const OpValueField& field = outside.field;
    const bool length = std::string_view(field.unit) == "mm";
    const double scale = length && inch ? 25.4 : 1.0;
    const int decimals = field.whole ? 0 : length && inch ? 4 : kRefusalDecimals;
    const std::wstring unit = length ? (inch ? L" in" : L" mm") : L"";
    return bv::TranslateFormat("Its tool's {} must be between '{}' and '{}'", bv::Translate(field.name),
                               DoubleToWString(field.range.min / scale, decimals) + unit,
                               DoubleToWString(field.range.max / scale, decimals) + unit);
}

std::optional<std::wstring> PositionProblem(const Point& p, const char* name)
{
    for (const double v : {p.x, p.y, p.z})
        if (auto problem = ValueRangeProblem(v, kSetupPositionRange.min, kSetupPositionRange.max, name))
            return problem;
    return std::nullopt;
}

// The operation's values against the ranges its dialog and a job file hold
// them to: one table for all three.
std::optional<std::wstring> OperationValueProblem(const CMachineOp& op)
{
    if (const std::optional<OpValueOutside> outside = FirstValueOutsideRange(op)) {
        const ValueRange& range = outside->field.range;
        return op.GetDescription() + L": " +
               RangeRefusalText(outside->field.name, range.min, range.max, outside->field.whole ? 0 : kRefusalDecimals);
    }
    if (const std::optional<OpValueOutside> outside = FirstToolValueOutsideRange(op))
        return op.GetDescription() + L": " + ToolRefusalText(*outside, op.GetTool()->GetUnits() == Dimension::kInch);
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> OutlineProblem(const CPolyline& outline)
{
    for (const Point& p : outline)
        if (auto problem = PositionProblem(p, "Machining Boundary"))
            return problem;
    return std::nullopt;
}

std::optional<std::wstring> RetractHeightProblem(double mm)
{
    // A negative height is one not set: the default is used.
    if (std::isfinite(mm) && mm < 0.0)
        return std::nullopt;
    if (kRetractHeightRange.Holds(mm))
        return std::nullopt;
    return RangeRefusalText("Retract Height", kRetractHeightRange.min, kRetractHeightRange.max, kRefusalDecimals);
}

std::optional<std::wstring> SetupValueProblem(const cam_setup& setup)
{
    std::optional<std::wstring> problem = PositionProblem(setup.GetProgramZero().GetOrigin(), "Program Zero");
    if (!problem)
        problem = ValueRangeProblem(setup.GetProgramZero().GetIndexAngle(), -360.0, 360.0, "Index Angle", 0);
    if (!problem)
        problem = ValueRangeProblem(setup.GetMaxDepth(), 0.0, kMaxSetupLengthMM, "Max Depth");
    // Machining the whole stock keeps a margin of 0, below the dialog's least.
    if (!problem && setup.GetMachineMargin() != 0.0)
        problem = LengthRangeProblem(setup.GetMachineMargin(), kMinMarginMM, kMaxMarginMM, kMinMarginInch,
                                   kMaxMarginInch, "Distance Around Geometry");
    if (!problem)
        if (const std::shared_ptr<CStock> stock = setup.GetStock()) {
            const BoundingBox box = stock->GetBoundingBox();
            const Point size = box.max - box.min;
            for (const double v : {size.x, size.y, size.z})
                if (!problem)
                    problem = ValueRangeProblem(v, 0.0, kMaxSetupLengthMM, "Stock");
            if (!problem)
                problem = PositionProblem(box.min, "Stock");
        }
    for (const auto* list : {&setup.GetBoundaries(), &setup.GetExclusions()})
        for (const MachineBoundary& outline : *list)
            if (!problem)
                problem = OutlineProblem(outline.GetPolyline());
    if (problem)
        return problem;
    for (const auto& op : setup.GetOps())
        if (op->IsEnabled())
            if (auto opProblem = OperationValueProblem(*op))
                return opProblem;
    return std::nullopt;
}
