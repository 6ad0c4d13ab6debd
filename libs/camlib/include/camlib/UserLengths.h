#pragma once
// Lengths and positions in a text the user reads: in the user's unit (inches
// with four decimals, millimetres with the given decimals) and decimal
// convention, as the dialogs show them.

#include <string>

// The number alone: 12.7 mm is "12.700", or "0.5000" for an inch user.
std::wstring UserLengthNumber(double mm, bool inch, int mmDecimals = 3);
// With its unit: "12.700 mm", "0.5000 in".
std::wstring UserLengthText(double mm, bool inch, int mmDecimals = 3);
// "mm" or "in".
const wchar_t* UserLengthUnit(bool inch);
// A point in the plane, "x, y"; "x; y" where the decimal separator is a
// comma.
std::wstring UserCoordinates(double xMM, double yMM, bool inch, int mmDecimals = 3);
// The same in parentheses.
std::wstring UserPointText(double xMM, double yMM, bool inch, int mmDecimals = 3);
