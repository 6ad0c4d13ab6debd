#include "camlib/SetupValueCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/OpStockPasses.h"
#include "camlib/OperationLimits.h"
#include "camlib/Stock.h"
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

std::optional<std::wstring> PositionProblem(const Point& p, const char* name)
{
    for (const double v : {p.x, p.y, p.z})
        if (auto problem = ValueRangeProblem(v, -kMaxSetupPositionMM, kMaxSetupPositionMM, name))
            return problem;
    return std::nullopt;
}

std::optional<std::wstring> OperationValueProblem(CMachineOp& op)
{
    // Facing and stock-edge preparation may plunge at 0 and have a depth of their own.
    const auto* passes = dynamic_cast<const OpStockPasses*>(&op);
    const double minPlungeMM = passes ? 0.0 : kMinRateMM;
    const double minPlungeInch = passes ? 0.0 : kMinRateInch;
    std::optional<std::wstring> problem =
        ValueRangeProblem(op.GetRPM(), kMinRPM, kMaxRPM, "RPM", 0);
    if (!problem)
        problem = LengthRangeProblem(op.GetFeedrate().GetMM(), kMinRateMM, kMaxRateMM, kMinRateInch, kMaxRateInch,
                                   "Feedrate");
    if (!problem)
        problem = LengthRangeProblem(op.GetPlungeRate().GetMM(), minPlungeMM, kMaxRateMM, minPlungeInch,
                                   kMaxRateInch, "Plunge Rate");
    if (!problem && passes)
        problem = LengthRangeProblem(passes->GetMaxDepth(), 0.0, kMaxStockPassDepthMM, 0.0, kMaxStockPassDepthInch,
                                   "Max Depth");
    if (problem)
        return op.GetDescription() + L": " + *problem;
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
    if (std::isfinite(mm) && mm < 0.0)
        return std::nullopt;
    if (std::isfinite(mm) && mm > 0.0 && mm <= kMaxSetupLengthMM)
        return std::nullopt;
    return RangeRefusalText("Retract Height", 0.0, kMaxSetupLengthMM, kRefusalDecimals);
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
