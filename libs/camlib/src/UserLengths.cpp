/*
 * Turns millimetre lengths and points into text for the user, in either unit.
 */
#include "camlib/UserLengths.h"

#include "bv/UserDecimals.h"
#include "bv/str.h"

std::wstring UserLengthNumber(double mm, bool inch, int mmDecimals)
{
    // mmDecimals counts for millimetres only; inches get four decimals.
    return InUserDecimals(inch ? DoubleToWString(mm / 25.4, 4) : DoubleToWString(mm, mmDecimals));
}

const wchar_t* UserLengthUnit(bool inch) { return inch ? L"in" : L"mm"; }

std::wstring UserLengthText(double mm, bool inch, int mmDecimals)
{
    return UserLengthNumber(mm, inch, mmDecimals) + L" " + UserLengthUnit(inch);
}

std::wstring UserCoordinates(double xMM, double yMM, bool inch, int mmDecimals)
{
    // With a decimal comma, a comma between the numbers would be ambiguous, so 1,5 and 2,5 read as
    // 1,5; 2,5.
    const wchar_t* between = UserDecimalSeparator() == L',' ? L"; " : L", ";
    return UserLengthNumber(xMM, inch, mmDecimals) + between + UserLengthNumber(yMM, inch, mmDecimals);
}

std::wstring UserPointText(double xMM, double yMM, bool inch, int mmDecimals)
{
    return L"(" + UserCoordinates(xMM, yMM, inch, mmDecimals) + L")";
}
