/*
 * Turns hole data into what a hole list shows and applies its menu commands to the holes, without
 * touching a window. Row texts take millimetre values and scale them for display, and the menu
 * depends on two counts alone. The switching functions change the enabled flags in place and
 * return the row numbers they touched, so a caller can refresh just those rows. Count texts come
 * from a pattern and fall back on the English one when it cannot be filled.
 */
#include "commands/HoleListLogic.h"

#include <cmath>

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace {

constexpr double kInch = 25.4;

std::string Fixed3(double value) { return fmt::format("{:.3f}", value); }

const char* TypeText(int type)
{
    switch (type) {
    case kHoleUnknown:
        return "ERROR";
    case kHoleBlind:
        return "Blind";
    case kHoleThrough:
        return "Thru";
    case kHoleCountersink:
        return "Countersink";
    default:
        return "";
    }
}

// False when the pattern holds a conversion other than "%ld" or "%%", or not
// exactly two "%ld".
bool FillLongs(const std::wstring& pattern, long first, long second, std::wstring& out)
{
    // Cleared first because FillCountText passes the same string again after a pattern failed
    // halfway.
    out.clear();
    int used = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out += pattern[i];
            continue;
        }
        // compare() clips at the end of the string, so a lone "%" as the last character matches
        // neither form and the pattern is refused.
        if (pattern.compare(i, 2, L"%%") == 0) {
            out += L'%';
            ++i;
        } else if (pattern.compare(i, 3, L"%ld") == 0 && used < 2) {
            out += fmt::format(L"{}", used == 0 ? first : second);
            ++used;
            // The loop's own ++i steps over the third character.
            i += 2;
        } else {
            return false;
        }
    }
    return used == 2;
}

}  // namespace

std::vector<HoleMenuEntry> HoleMenuEntries(int enabledCount, int holeCount)
{
    // With 3 of 5 holes enabled all six entries are offered, with 0 of 5 the three enabling ones,
    // with 5 of 5 the three disabling ones, and with an empty list none.
    const bool canEnable = enabledCount < holeCount;
    const bool canDisable = enabledCount > 0;
    std::vector<HoleMenuEntry> entries;
    const auto offer = [&](bool when, int id, const char* label) {
        if (when)
            entries.push_back({id, label});
    };
    offer(canEnable, kHoleMenuEnableAll, "Enable All");
    offer(canDisable, kHoleMenuDisableAll, "Disable All");
    offer(canEnable, kHoleMenuEnableDiameter, "Enable This Diameter");
    offer(canDisable, kHoleMenuDisableDiameter, "Disable This Diameter");
    offer(canEnable, kHoleMenuEnable, "Enable");
    offer(canDisable, kHoleMenuDisable, "Disable");
    return entries;
}

HoleRowTexts HoleRowTextsFor(const hole& h, double topZ, bool displayMM)
{
    // Stored lengths are millimetres: a diameter of 12.7 reads "12.700", or "0.500" in inches.
    const double scale = displayMM ? 1.0 : 1.0 / kInch;
    HoleRowTexts row;
    row.enabled = h.enabled ? "X" : "";
    row.diameter = Fixed3(h.diameter * scale);
    row.location = Fixed3(h.p.x * scale) + "  , " + Fixed3(h.p.y * scale);
    // Depth counts down from topZ to the hole's lowest point: topZ 10 and zmin -5 give 15.000.
    row.depth = Fixed3((topZ - h.zmin) * scale);
    row.type = TypeText(h.type);
    return row;
}

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal diameters.
bool SameDiameter(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

std::vector<int> SetHolesEnabled(std::vector<hole>& holes, int index, bool on)
{
    std::vector<int> rows;
    // An index past the end matches no hole and gives an empty result.
    for (std::size_t i = 0; i < holes.size(); ++i)
        if (index < 0 || static_cast<std::size_t>(index) == i) {
            holes[i].enabled = on;
            rows.push_back(static_cast<int>(i));
        }
    return rows;
}

std::vector<int> SetDiameterEnabled(std::vector<hole>& holes, double diameter, double tolerance, bool on)
{
    std::vector<int> rows;
    // Each hole is compared with the given diameter, not with its neighbours, so matches do not
    // chain: for 6.000 at tolerance 0.005, 6.004 is switched and 6.008 is not.
    for (std::size_t i = 0; i < holes.size(); ++i)
        if (SameDiameter(diameter, holes[i].diameter, tolerance)) {
            holes[i].enabled = on;
            rows.push_back(static_cast<int>(i));
        }
    return rows;
}

int CountEnabledHoles(const std::vector<hole>& holes)
{
    int count = 0;
    for (const hole& h : holes)
        count += h.enabled ? 1 : 0;
    return count;
}

std::wstring FillCountText(const std::wstring& pattern, const std::wstring& english, long first, long second)
{
    std::wstring text;
    if (FillLongs(pattern, first, second, text) || FillLongs(english, first, second, text))
        return text;
    // Reached when the English text cannot be filled either; it is then returned as it stands,
    // placeholders included.
    return english;
}
