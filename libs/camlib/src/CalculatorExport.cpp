#include "camlib/CalculatorExport.h"

#include <cmath>
#include <limits>
#include <string>

#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/Tool.h"

namespace {

constexpr const char* kExportTag = "GWizard FeedsSpeedsExport 1.1";

// The calculator writes numbers, but older exports quote some of them; text
// is read as its leading number.
bool ReadNumber(const json_value& object, const char* key, double& out)
{
    const json_value& value = object.Get(key);
    if (!value.IsDouble() && !value.IsInt() && !value.IsLong() && !value.IsBool() && !value.IsString())
        return false;
    return value.GetDouble(out, true) && std::isfinite(out);
}

// Truncated toward zero; a speed outside the integer range is no speed.
int SpeedFrom(double rpm)
{
    const double whole = std::trunc(rpm);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(whole);
}

}  // namespace

bool ReadCalculatorExport(std::string_view text, CTool& tool)
{
    if (text.size() > kMaxCalculatorTextBytes)
        return false;
    json_value root;
    std::wstring error;
    if (!root.Parse(std::string(text), error) || !error.empty() || !root.IsObject())
        return false;
    std::string tag;
    const json_value& version = root.Get("apiVersion");
    if (!version.IsString() || !version.GetString(tag) || tag != kExportTag)
        return false;

    std::string units;
    double cutWidth = 0, cutDepth = 0, rpm = 0, plunge = 0, ipm = 0, toolDia = 0;
    bool ballnose = false;
    // Every key is read so that one bad key does not hide the others from a debugger.
    bool ok = root.Get("units").IsString() && root.Get("units").GetString(units);
    ok = ReadNumber(root, "cutWidth", cutWidth) && ok;
    ok = ReadNumber(root, "cutDepth", cutDepth) && ok;
    ok = ReadNumber(root, "rpm", rpm) && ok;
    ok = ReadNumber(root, "plunge", plunge) && ok;
    ok = ReadNumber(root, "ipm", ipm) && ok;
    ok = ReadNumber(root, "toolDia", toolDia) && ok;
    ok = root.Get("ballnose").IsBool() && root.Get("ballnose").GetBool(ballnose) && ok;
    if (!ok)
        return false;

    const int unit = units == "Inches" ? Dimension::kInch : Dimension::kMM;
    tool.SetUnits(unit);
    tool.SetStepover(Dimension(unit, cutWidth));
    tool.SetDepthPerPass(Dimension(unit, cutDepth));
    tool.SetRPM(SpeedFrom(rpm));
    tool.SetPlungerate(Dimension(unit, plunge));
    tool.SetFeedrate(Dimension(unit, ipm));
    tool.SetDiameter(toolDia);
    tool.SetCornerRadius(ballnose ? toolDia / 2 : 0.0);
    return true;
}
