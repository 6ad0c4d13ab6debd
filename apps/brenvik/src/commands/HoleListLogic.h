#pragma once
// What the hole list shows and what its menu does, apart from any window: the
// texts of a row, the menu offered for a right click, and which holes a menu
// command switches. The dialog is a thin view over these.

#include <string>
#include <vector>

#include "camlib/Holes.h"

// The menu command ids of the hole list's context menu.
enum HoleMenuId : int {
    kHoleMenuEnableAll = 20515,
    kHoleMenuDisableAll = 20516,
    kHoleMenuEnable = 20517,
    kHoleMenuDisable = 20518,
    kHoleMenuDisableDiameter = 20519,
    kHoleMenuEnableDiameter = 20520,
};

struct HoleMenuEntry {
    int id;
    const char* label;  // English; the dialog translates it
};

// The entries in menu order. The conditions look at all holes, not at the
// clicked one: enabling entries while some hole is disabled, disabling ones
// while some hole is enabled.
std::vector<HoleMenuEntry> HoleMenuEntries(int enabledCount, int holeCount);

struct HoleRowTexts {
    std::string enabled;
    std::string diameter;
    std::string location;
    std::string depth;
    const char* type;  // English; the dialog translates it; empty for an unknown type
};

// Lengths in millimetres, or in inches when displayMM is false; no unit is shown.
HoleRowTexts HoleRowTextsFor(const hole& h, double topZ, bool displayMM);

// Two diameters (mm) match when they differ by less than the tolerance.
bool SameDiameter(double a, double b, double tolerance);

// Sets the enabled flag of the hole at index, or of every hole for a negative
// index; returns the rows it touched.
std::vector<int> SetHolesEnabled(std::vector<hole>& holes, int index, bool on);
// The same for every hole of the diameter.
std::vector<int> SetDiameterEnabled(std::vector<hole>& holes, double diameter, double tolerance, bool on);
int CountEnabledHoles(const std::vector<hole>& holes);

// A printf-style count text ("%ld of %ld Holes Selected") filled with the
// numbers. The pattern may hold only "%ld" and "%%"; one that holds anything
// else, or a different number of "%ld", gives the English text filled instead.
std::wstring FillCountText(const std::wstring& pattern, const std::wstring& english, long first, long second);
