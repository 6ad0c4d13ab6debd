#pragma once
// How every number a person types into a field is read. The whole text (blanks
// around it aside) must be one decimal number written in the user's decimal
// convention: digits, at most one decimal separator, which is the one of the
// user's locale, and an optional exponent ("2.5e3"). Text left over, the other
// separator ("1,500" where the separator is '.'), thousands grouping, fractions,
// hexadecimal, "nan", "inf" and an empty field are no number; so are a number
// too large for a double and one so small that it is no longer a normal double
// (1e-320): such a figure is no size, no speed and no position. A negative zero
// reads as zero. No toolkit needed.

#include <optional>
#include <string>

#include "bv/UserDecimals.h"  // UserDecimalSeparator, InUserDecimals


std::optional<double> ReadTypedNumber(const std::wstring& text);
std::optional<double> ReadTypedNumber(const std::wstring& text, wchar_t separator);

// A number followed by an optional unit word ("mm", "in" or "inch", any
// letter case, blanks allowed between). unit is 1 for millimetres, 0 for
// inches, -1 when no unit was typed.
struct TypedLength {
    double value = 0;
    int unit = -1;
};
std::optional<TypedLength> ReadTypedLength(const std::wstring& text);
std::optional<TypedLength> ReadTypedLength(const std::wstring& text, wchar_t separator);

// A whole number typed into a count or speed field: the number rule, then an
// integral value within 32 bits ("1e3" is 1000; "2.5" is none).
std::optional<int> ReadTypedInteger(const std::wstring& text);


// A number as a field shows it: up to `decimals` decimals, trailing zeros (and
// a bare separator) dropped, never "-0", in the user's convention.
std::wstring ShortNumberText(double value, int decimals);
