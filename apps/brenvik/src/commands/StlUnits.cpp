#include "commands/StlUnits.h"

#include <fmt/format.h>

#include "bv/str.h"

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
