/*
 * Builds the texts of the STL import from the mesh's extents and the counts of dropped facets. The
 * helpers for single lines begin with a line break so that they can be appended to other text, and
 * give an empty string when there is nothing to count.
 */
#include "commands/StlUnits.h"

#include <algorithm>

#include <fmt/format.h>

#include "bv/str.h"
#include "camlib/Translate.h"

std::vector<std::wstring> StlUnitChoices(const Point& extents, bool displayMM)
{
    const char* unit = displayMM ? "mm" : "in";
    // The factors turn file units into the interface unit. With inches shown, an extent of 50.8
    // reads 50.80 in if the file is in inches, and 50.8 / 25.4 = 2.00 in if it is in millimetres.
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
    return lines;
}

std::wstring StlLeftOutQuestion(const StlLeftOut& leftOut)
{
    if (!leftOut.Any())
        return {};
    return bv::Translate("These facets of the mesh are left out of the part:") + StlLeftOutLines(leftOut) +
           L"\n\n" + bv::Translate("Make the part from the rest of the mesh?");
}

std::wstring StlCollapsedLine(std::size_t collapsed)
{
    if (collapsed == 0)
        return {};
    return L"\n" + bv::TranslateFormat("Facets of no area, two of whose corners are one point at the file's "
                                        "precision, left out: {}",
                                        collapsed);
}

std::wstring StlOpenedNotes(const Point& fileExtents, double factor, bool displayMM, std::size_t collapsed)
{
    std::wstring notes;
    // A largest side of 0.5 file units is 0.5 mm at a factor of 1 and brings the note; at 25.4 it
    // is 12.7 mm and does not. Exactly 1 mm brings none.
    const double largestMM = std::max({fileExtents.x, fileExtents.y, fileExtents.z}) * factor;
    if (largestMM < kSmallestLikelyPartMM) {
        const double shown = displayMM ? largestMM : largestMM / 25.4;
        notes += bv::TranslateFormat("The part is only {:.6g} {} at its largest side: the file was most likely drawn "
                                     "in another unit (a metre is a thousand millimetres). Scale the part to its "
                                     "size before machining it.",
                                     shown, std::wstring(displayMM ? L"mm" : L"in"));
    }
    const std::wstring line = StlCollapsedLine(collapsed);
    // The line's own break starts it, after a blank line below the size's note.
    if (!line.empty())
        notes += notes.empty() ? line.substr(1) : L"\n" + line;
    return notes;
}
