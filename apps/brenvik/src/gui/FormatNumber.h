#pragma once
// How dialogs write numbers and lengths: fixed decimals, a '.' whatever the
// locale, and never a negative zero such as "-0.000". No toolkit needed.

#include <string>

// 0 when -1e-5 < x < 1e-5, else x: tiny leftovers of arithmetic show as 0.
double ZeroClamp(double x);

// Fixed notation with |decimals| decimals; "-0.00" becomes "0.00" but "-0"
// (no decimals) stays as it is.
std::string FormatNumber(double value, int decimals);
std::wstring FormatNumberW(double value, int decimals);

// Interface units: millimetres show 3 decimals, inches 4.
constexpr double kMMToInchFactor = 0.03937007874015748;
int DimensionDecimals(bool isMM);

// A length held in millimetres as shown in the interface unit; decimals below
// 0 keep the unit's own count.
std::wstring DimensionDisplayText(double mm, bool isMM, int decimals);
