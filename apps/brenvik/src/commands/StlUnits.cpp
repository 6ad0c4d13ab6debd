#include "commands/StlUnits.h"

#include <fmt/format.h>

#include "bv/str.h"
#include "camlib/Translate.h"

std::vector<std::wstring> StlUnitChoices(const Point& extents, bool displayMM)
{
    const char* unit = displayMM ? "mm" : "in";
    const double mmFactor = displayMM ? 1.0 : 1.0 / 25.4;
    const double inchFactor = displayMM ? 25.4 : 1.0;
    const auto line = [&](const char* label, double f) {
        return ToWide(fmt::format("{}: ({:.2f}, {:.2f}, {:.2f} {})", label, extents.x * f, extents.y * f,
                                  extents.z * f, unit));
    };
    return {line("File is MM", mmFactor), line("File is Inch", inchFactor)};
}

std::wstring StlLeftOutLines(const StlLeftOut& leftOut)
{
    std::wstring lines;
    if (leftOut.notFinite > 0)
        lines += L"\n" + bv::TranslateFormat("Facets with a corner coordinate that is no finite number: {}",
                                              leftOut.notFinite);
    if (leftOut.beyondReach > 0)
        lines += L"\n" + bv::TranslateFormat("Facets with a corner farther than {} file units from the origin: {}",
                                              kStlMaxCoordinate, leftOut.beyondReach);
    return lines;
}

std::wstring StlLeftOutQuestion(const StlLeftOut& leftOut)
{
    if (!leftOut.Any())
        return {};
    return bv::Translate("These facets of the mesh are left out of the part:") + StlLeftOutLines(leftOut) +
           L"\n\n" + bv::Translate("Make the part from the rest of the mesh?");
}
