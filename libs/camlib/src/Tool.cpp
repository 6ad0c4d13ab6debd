/*
 * Keeps a tool's dimensions and rates as plain numbers in the tool's own unit and converts them on
 * the way in and out. The MM accessors and the Dimension ones rely on units, so the unit has to be
 * set before any value goes through them. Setters for lengths store what they get, and IsValid
 * judges the result afterwards. ToolShapeProblem and ToolRateProblem check loose values before a
 * tool takes them, as FromJSON does.
 */
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"

#include <algorithm>
#include <cmath>

#include "bv/Primitives.h"
#include "camlib/Identifiers.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kSameLengthTolerance = 0.0005;

bool NearlySame(double a, double b) { return std::fabs(a - b) <= kSameLengthTolerance; }

}  // namespace

// A new tool gets its own identity; FromJSON replaces it when the stored one is long enough.
CTool::CTool() : uuid(MakeUUID("TOOL")) {}

std::shared_ptr<CTool> CTool::Clone() const { return std::make_shared<CTool>(*this); }

bool CTool::IsBall() const { return DOUBLE_EQ(cornerRadius, diameter / 2.0); }

bool CTool::IsEnd() const { return DOUBLE_EQ(cornerRadius, 0.0); }

// Whatever is neither ball nor end, so a change to either test moves this one as well.
bool CTool::IsBull() const { return !IsBall() && !IsEnd(); }

// Returns null when the shape holds, else the reason, with key and value set to the offending
// entry; they are left alone otherwise. All lengths must share one unit. NaN passes these
// comparisons, so the caller tests for finite numbers first.
const char* ToolShapeProblem(double diameter, double cornerRadius, double fluteLength, double overallLength,
                             const char*& key, double& value)
{
    constexpr double kWrittenRounding = 1e-5;
    // The slack lets a rounded radius through: for a diameter of 6, 3.000005 passes and 3.1 is
    // refused.
    if (cornerRadius > diameter / 2.0 + kWrittenRounding) {
        key = "cornerRadius";
        value = cornerRadius;
        return "more than half the diameter";
    }
    // A tool made in code may leave its overall length unset (0).
    if (overallLength > 0.0 && fluteLength > overallLength + kWrittenRounding) {
        key = "fluteLength";
        value = fluteLength;
        return "longer than the tool";
    }
    return nullptr;
}

// Reports the first bad rate in table order through key and value, or returns null. Zero and the
// limit itself are accepted.
const char* ToolRateProblem(double feedrateMM, double plungerateMM, double rpm, const char*& key, double& value)
{
    const struct {
        const char* key;
        double v;
        double most;
        const char* why;
    } rates[] = {{"feedrate", feedrateMM, kMaxToolFeedMM, "beyond the feed rate of any machine"},
                 {"plungerate", plungerateMM, kMaxToolFeedMM, "beyond the feed rate of any machine"},
                 {"rpm", rpm, kMaxToolRPM, "beyond the range of a spindle speed"}};
    for (const auto& rate : rates) {
        // Negated so that NaN is caught too.
        if (!(rate.v >= 0.0) || !(rate.v <= rate.most)) {
            key = rate.key;
            value = rate.v;
            // NaN is not below 0, so it is reported with the table's reason.
            return rate.v < 0.0 ? "a rate cannot be negative" : rate.why;
        }
    }
    return nullptr;
}

bool CTool::IsValid() const
{
    // NaN passes every ordered comparison below as "not negative", so finiteness is
    // tested first: a NaN diameter must never reach a cutter.
    for (double v : {diameter, cornerRadius, overallLength, shaftDiameter, taperAngle})
        if (!std::isfinite(v))
            return false;
    // The diameter must be clearly above zero, while a corner radius, overall length or shaft
    // diameter of 0 is accepted. The taper may be exactly 80.
    return diameter >= 0.0 && !DOUBLE_EQ(diameter, 0.0) && taperAngle >= 0.0 && taperAngle <= 80.0 &&
           cornerRadius >= 0.0 && overallLength >= 0.0 && shaftDiameter >= 0.0;
}

// Identity, description and rates play no part, so tools with different uuids can match. The units
// must be equal, because lengths are compared unconverted: a 1 inch tool and a 25.4 mm tool
// differ.
bool CTool::IsSame(const CTool& other) const
{
    return toolNumber == other.toolNumber && units == other.units && numFlutes == other.numFlutes &&
           NearlySame(diameter, other.diameter) && NearlySame(cornerRadius, other.cornerRadius) &&
           NearlySame(fluteLength, other.fluteLength) && NearlySame(overallLength, other.overallLength) &&
           NearlySame(taperAngle, other.taperAngle);
}

// For an inch tool 0.25 becomes 6.35; a millimetre tool's value stays as it is.
double CTool::ToMM(double value) const { return Dimension::Convert(value, units, Dimension::kMM); }

double CTool::FromMM(double value) const { return Dimension::Convert(value, Dimension::kMM, units); }

double CTool::GetDiameterMM() const { return ToMM(diameter); }
double CTool::GetCornerRadiusMM() const { return ToMM(cornerRadius); }
double CTool::GetFluteLengthMM() const { return ToMM(fluteLength); }
double CTool::GetOverallLengthMM() const { return ToMM(overallLength); }
double CTool::GetShaftDiameterMM() const { return ToMM(shaftDiameter); }
double CTool::GetDiameterIn(int unit) const { return Dimension::Convert(diameter, units, unit); }

Dimension CTool::GetFeedrate() const { return Dimension(units, feedrate); }
Dimension CTool::GetPlungerate() const { return Dimension(units, plungerate); }
Dimension CTool::GetStepover() const { return Dimension(units, stepover); }
Dimension CTool::GetDepthPerPass() const { return Dimension(units, depthPerPass); }
// A stepover of 0.05 on a diameter of 0.125 gives 40. The diameter must not be zero.
double CTool::GetStepoverPercent() const { return stepover / diameter * 100.0; }

bool CTool::SetDiameter(double value)
{
    diameter = value;
    return true;
}

bool CTool::SetCornerRadius(double value)
{
    cornerRadius = value;
    return true;
}

bool CTool::SetFluteLength(double value)
{
    fluteLength = value;
    return true;
}

bool CTool::SetOverallLength(double value)
{
    overallLength = value;
    return true;
}

bool CTool::SetShaftDiameter(double value)
{
    shaftDiameter = value;
    return true;
}

bool CTool::SetTaperAngle(double degrees)
{
    taperAngle = degrees;
    return true;
}

void CTool::SetDiameterMM(double value) { diameter = FromMM(value); }
void CTool::SetCornerRadiusMM(double value) { cornerRadius = FromMM(value); }
void CTool::SetFluteLengthMM(double value) { fluteLength = FromMM(value); }
void CTool::SetOverallLengthMM(double value) { overallLength = FromMM(value); }
void CTool::SetShaftDiameterMM(double value) { shaftDiameter = FromMM(value); }

void CTool::SetFeedrate(const Dimension& value) { feedrate = value.GetValue(units); }
void CTool::SetPlungerate(const Dimension& value) { plungerate = value.GetValue(units); }
void CTool::SetStepover(const Dimension& value) { stepover = value.GetValue(units); }
void CTool::SetDepthPerPass(const Dimension& value) { depthPerPass = value.GetValue(units); }

void CTool::SetToolNumber(int number) { toolNumber = std::max(number, 0); }
void CTool::SetRPM(int value) { rpm = std::max(value, 0); }
void CTool::SetNumFlutes(int count) { numFlutes = count; }
void CTool::SetAutomaticParameters(bool automatic) { automaticParameters = automatic; }
// Only relabels the numbers: a diameter of 0.25 inch turns into 0.25 mm.
void CTool::SetUnits(int unit) { units = unit; }
void CTool::SetDescription(const std::wstring& text) { description = text; }

// Out of range input is pulled in: 0 counts as 0.1 and 250 as 100. The result is stored as a
// length, so a later change of diameter changes the percentage.
void CTool::SetStepoverPercent(double percent)
{
    stepover = diameter * std::clamp(percent, 0.1, 100.0) / 100.0;
}

// Length along the axis over which a cone widens from r0 to r1, the angle being measured from the
// axis: at 45 degrees, 1 to 3 takes 2. Angles outside 0 to 90, both ends included, and NaN give 0;
// r1 below r0 gives a negative length.
double TaperLengthForRadius(double r0, double taperAngleDegrees, double r1)
{
    if (!(taperAngleDegrees > 0.0) || taperAngleDegrees >= 90.0)
        return 0.0;
    return (r1 - r0) / std::tan(taperAngleDegrees * kDegToRad);
}
