// The texts of a tool: labels for lists, the comment and the tool line of the
// machine-control file. Numbers are formatted by fmt, never through the C locale,
// so a comma-decimal interface language cannot change what reaches the machine.

#include <fmt/format.h>

#include "bv/Primitives.h"
#include "bv/UserDecimals.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

namespace {

// Ball first, then end, then bull: a tool with diameter 0 and corner radius 0 is a ball.
const char* ByShape(const CTool& tool, const char* ball, const char* end, const char* bull)
{
    if (tool.IsBall())
        return ball;
    if (tool.IsEnd())
        return end;
    return bull;
}

}  // namespace

std::wstring CTool::GetLabel() const
{
    const char* const kind = ByShape(*this, "Ball", "End", "Bull");
    std::wstring label = bv::Translate(kind) + L" " + Dimension(units, diameter).ToWString(3, true);
    if (IsBull())
        label += L", " + Dimension(units, cornerRadius).ToWString(3, true);
    if (toolNumber >= 0)
        label += L", #" + std::to_wstring(toolNumber);
    // A text the user reads: in the user's decimal convention, as the fields.
    return InUserDecimals(label);
}

std::wstring CTool::GetTypeName() const
{
    return bv::Translate(ByShape(*this, "Ball Mill", "End Mill", "Bull Mill"));
}

std::wstring CTool::GetDescriptionText() const
{
    std::string text;
    if (IsBall())
        text = fmt::format("Ball End Diameter={:2.3f}, Length={:2.3f}, Index={}", diameter, overallLength, toolNumber);
    else if (IsEnd())
        text = fmt::format("End Mill Diameter={:2.3f}, Length={:2.3f}, Index={}", diameter, overallLength, toolNumber);
    else
        text = fmt::format("Bull Mill Diameter={:2.3f}, Corner Rad={:2.3f}, Length={:2.3f}, Index={}", diameter,
                           cornerRadius, overallLength, toolNumber);
    return ToWide(text);
}

std::wstring CTool::GetAPTLine(int unit) const
{
    const double d = Dimension::Convert(diameter, units, unit);
    double flute = Dimension::Convert(fluteLength, units, unit);
    const double rc = Dimension::Convert(cornerRadius, units, unit);
    if (DOUBLE_EQ(flute, 0.0))
        flute = 1.0;
    std::string line;
    if (IsBall())
        line = fmt::format("TOOL/MILL,{:2.4f},{:2.5f},{:2.3f},{:2.1f}", d, d / 2.0, flute, taperAngle);
    else if (IsEnd())
        line = fmt::format("TOOL/MILL,{:2.4f},0,{:2.4f},{:2.1f}", d, flute, taperAngle);
    else
        line = fmt::format("TOOL/MILL,{:2.4f},{:2.5f},{:2.4f},{:2.1f}", d, rc, flute, taperAngle);
    return ToWide(line);
}
