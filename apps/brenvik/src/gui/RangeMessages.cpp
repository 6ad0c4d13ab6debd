/*
 * Decides whether a dialog value is acceptable and words the refusal when it is not. Dimensions
 * arrive in millimetres and are first turned into the interface unit, so that the test and the
 * limits shown agree; refusals with two limits are worded by one pair of helpers. Apart from that,
 * TypedTextNote looks at the raw text of a refused field and explains two mistakes that the range
 * alone would not make clear.
 */
#include "gui/RangeMessages.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>

#include "bv/RangeEndText.h"
#include "bv/str.h"

#include "gui/FormatNumber.h"
#include "gui/TypedNumber.h"

namespace {

// The finite test matters when a limit is itself infinite; a NaN would already fail both
// comparisons.
bool Inside(double value, double min, double max) { return std::isfinite(value) && min <= value && value <= max; }

std::wstring BetweenMessage(const std::wstring& name, const std::wstring& low, const std::wstring& high)
{
    // The translated pattern is known only at run time, hence fmt::runtime. A translation may
    // reorder the values by number but must not ask for more than the three given, or fmt throws.
    const std::wstring format = wxGetTranslation("{} must be between '{}' and '{}'").ToStdWstring();
    return fmt::format(fmt::runtime(format), name, InUserDecimals(low), InUserDecimals(high));
}

// The ends as figures the field takes back: exact, or rounded inwards.
std::wstring BetweenMessage(const std::wstring& name, double min, double max, int decimals)
{
    return BetweenMessage(name, RangeEndToWString(min, decimals, true), RangeEndToWString(max, decimals, false));
}

}  // namespace

std::optional<std::wstring> DimensionRangeMessage(double valueMM, bool isMM, double minMM, double maxMM,
                                                  double minInch, double maxInch, const std::wstring& name)
{
    // For an inch interface 50.8 becomes 2 and is held against minInch and maxInch; the millimetre
    // limits then play no part.
    const double value = isMM ? valueMM : valueMM / 25.4;
    const double min = isMM ? minMM : minInch;
    const double max = isMM ? maxMM : maxInch;
    if (Inside(value, min, max))
        return std::nullopt;
    return BetweenMessage(name, min, max, DimensionDecimals(isMM));
}

std::optional<std::wstring> PositiveDimensionMessage(double valueMM, bool isMM, const std::wstring& name)
{
    // Rounding is done in the unit shown, so a small size can pass in one unit and fail in the
    // other. With three decimals, 0.01 mm stays 0.01, while in inches it is about 0.00039 and
    // rounds to 0.
    const double value = isMM ? valueMM : valueMM / 25.4;
    // A size that shows as zero in its field is no size.
    if (std::isfinite(value) && RoundTo(value, DimensionDecimals(isMM)) > 0)
        return std::nullopt;
    const std::wstring format = wxGetTranslation("{} must be greater than zero").ToStdWstring();
    return fmt::format(fmt::runtime(format), name);
}

std::optional<std::wstring> NumberRangeMessage(double value, int decimals, double min, double max,
                                               const std::wstring& name)
{
    if (Inside(value, min, max))
        return std::nullopt;
    return BetweenMessage(name, min, max, decimals);
}

std::optional<std::wstring> FiniteNumberMessage(double value, int decimals, double min, double max,
                                                const std::wstring& name)
{
    if (std::isfinite(value))
        return std::nullopt;
    return BetweenMessage(name, min, max, decimals);
}

std::optional<std::wstring> IntegerRangeMessage(int value, int min, int max, const std::wstring& name)
{
    if (min <= value && value <= max)
        return std::nullopt;
    return BetweenMessage(name, fmt::format(L"{}", min), fmt::format(L"{}", max));
}

namespace {

// A number of the point convention too close to zero to be held: one the
// reader makes 0 or a subnormal of, though it is written as nonzero.
bool TooCloseToZero(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t c : text) {
        if (c > 0x7f)
            return false;
        if (c != L' ')
            narrow += static_cast<char>(c);
    }
    // Text whose digits are all zeros is a real zero, not a lost number. "0e5" gets past this
    // test, but reads as 0 without an error and is turned down at the end.
    if (narrow.empty() || narrow.find_first_of("123456789") == std::string::npos)
        return false;
    // from_chars takes no leading plus, and the sign has no bearing on closeness to zero, so
    // either sign is stepped over.
    const char* first = narrow.data() + (narrow[0] == '-' || narrow[0] == '+' ? 1 : 0);
    const char* last = narrow.data() + narrow.size();
    double value = 0;
    const auto read = std::from_chars(first, last, value);
    if (read.ptr != last)
        return false;
    // from_chars reports too large and too small with the same error and leaves the value alone.
    // The sign of the exponent tells them apart: "1e-400" is too close to zero, "1e400" is not.
    const bool negativeExponent = narrow.find("e-") != std::string::npos || narrow.find("E-") != std::string::npos;
    if (read.ec == std::errc::result_out_of_range)
        return negativeExponent;
    // A subnormal can also come back without an error: 1e-320 is nonzero yet below DBL_MIN, about
    // 2.2e-308.
    return read.ec == std::errc() && value != 0 && std::fabs(value) < DBL_MIN;
}

}  // namespace

std::wstring TypedTextNote(const std::wstring& text) { return TypedTextNote(text, UserDecimalSeparator()); }

std::wstring TypedTextNote(const std::wstring& text, wchar_t separator)
{
    // Text that reads as a number was refused for its value alone, so there is nothing to add
    // about how it was typed.
    if (ReadTypedNumber(text, separator))
        return {};
    const wchar_t other = separator == L',' ? L'.' : L',';
    std::wstring swapped = text;
    std::replace(swapped.begin(), swapped.end(), other, separator);
    std::wstring pointed = text;
    std::replace(pointed.begin(), pointed.end(), separator, L'.');
    if (TooCloseToZero(pointed)) {
        const std::wstring format =
            wxGetTranslation("'{}' is closer to zero than any number a field holds: type 0 or a larger number")
                .ToStdWstring();
        return L"\n" + fmt::format(fmt::runtime(format), text);
    }
    // With '.' as the separator, "1,5" becomes "1.5", which reads, so the note is given. "1,234.5"
    // becomes "1.234.5", which does not read, and gets no note.
    if (swapped != text && text.find(other) != std::wstring::npos && ReadTypedNumber(swapped, separator)) {
        const std::wstring format = wxGetTranslation("The decimal separator here is '{}', not '{}'").ToStdWstring();
        return L"\n" + fmt::format(fmt::runtime(format), std::wstring(1, separator), std::wstring(1, other));
    }
    return {};
}
