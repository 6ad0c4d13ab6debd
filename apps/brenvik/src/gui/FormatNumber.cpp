#include "gui/FormatNumber.h"

#include <cstdlib>

#include "bv/str.h"

double ZeroClamp(double x) { return (x > -1e-5 && x < 1e-5) ? 0.0 : x; }

// The foundation's fixed notation already drops the negative zero the dialogs
// must never show; the fields only add the '.' guarantee on top.
std::string FormatNumber(double value, int decimals) { return CommaToPoint(DoubleToString(value, decimals)); }

std::wstring FormatNumberW(double value, int decimals) { return CommaToPoint(DoubleToWString(value, decimals)); }

int DimensionDecimals(bool isMM) { return isMM ? 3 : 4; }

std::wstring DimensionDisplayText(double mm, bool isMM, int decimals)
{
    // Clamped before converting, so a leftover that is tiny in millimetres
    // never becomes a visible number in inches.
    const double x = ZeroClamp(mm);
    const double factor = isMM ? 1.0 : kMMToInchFactor;
    return FormatNumberW(x * factor, decimals >= 0 ? decimals : DimensionDecimals(isMM));
}
