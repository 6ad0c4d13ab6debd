/*
 * Reads numbers, lengths with a unit and integers from what a user typed, and writes numbers back
 * in short form. Reading goes in steps: blanks are trimmed, a scanner checks the form and copies
 * the number as plain ASCII with a '.', and ConvertScanned makes the double. The readers differ in
 * what they allow after the number: only a length may be followed by a unit. Text that does not
 * fit gives an empty answer, never a partial value.
 */
#include "gui/TypedNumber.h"

#include <charconv>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <locale.h>

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace {

// Longer text holds no figure a field could use; reading stops here.
constexpr std::size_t kLongestTypedNumber = 64;

bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\u00a0'; }
bool IsDigitW(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Scans [begin, end) as a number and writes it, '.' for the separator, as
// ASCII; answers where the number ends.
std::size_t ScanTypedNumber(const std::wstring& text, std::size_t pos, std::size_t end, wchar_t separator,
                            std::string& ascii)
{
    // Returning this position means that no number was found; ascii may then hold scraps and must
    // not be used.
    const std::size_t start = pos;
    if (pos < end && (text[pos] == L'+' || text[pos] == L'-')) {
        // A plus is accepted but not copied, because from_chars would refuse it.
        if (text[pos] == L'-')
            ascii += '-';
        ++pos;
    }
    std::size_t digits = 0;
    while (pos < end && IsDigitW(text[pos])) {
        ascii += static_cast<char>(text[pos++]);
        ++digits;
    }
    if (pos < end && text[pos] == separator) {
        ascii += '.';
        ++pos;
        while (pos < end && IsDigitW(text[pos])) {
            ascii += static_cast<char>(text[pos++]);
            ++digits;
        }
    }
    // Digits on one side of the separator are enough: "5." and ".5" both pass, while a lone
    // separator or sign does not.
    if (digits == 0)
        return start;
    if (pos < end && (text[pos] == L'e' || text[pos] == L'E')) {
        std::size_t at = pos + 1;
        std::string exponent = "e";
        if (at < end && (text[at] == L'+' || text[at] == L'-'))
            exponent += static_cast<char>(text[at++]);
        std::size_t exponentDigits = 0;
        while (at < end && IsDigitW(text[at])) {
            exponent += static_cast<char>(text[at++]);
            ++exponentDigits;
        }
        // "2e" or "2e+" is no number: the 'e' is text left over.
        if (exponentDigits == 0)
            return start;
        ascii += exponent;
        pos = at;
    }
    return pos;
}

std::optional<double> ConvertScanned(const std::string& ascii)
{
    double value = 0;
    // from_chars expects '.' whatever the process locale is, which is why the scanner replaces the
    // user's separator.
    const auto [stop, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || stop != ascii.data() + ascii.size())
        return std::nullopt;
    // Subnormals are refused as well, since they have already lost precision.
    if (!std::isfinite(value) || (value != 0 && !std::isnormal(value)))
        return std::nullopt;
    // Minus zero compares equal to zero, so "-0" comes out as plain 0 and its sign never reaches a
    // field.
    return value == 0 ? 0.0 : value;
}

// The unit word that fills [pos, end) exactly, in any letter case.
int UnitWord(const std::wstring& text, std::size_t pos, std::size_t end)
{
    std::string word;
    for (; pos < end; ++pos) {
        const wchar_t c = text[pos];
        // Checked before the character is narrowed: a wider one could otherwise be cut down to a
        // letter that matches.
        if (c > 127)
            return -2;
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (word == "mm")
        return 1;
    if (word == "in" || word == "inch")
        return 0;
    // Distinct from the -1 that ReadTypedLength uses for a length typed without a unit.
    return -2;
}

// The text without the blanks around it, as [begin, end); false when too long.
bool TrimmedSpan(const std::wstring& text, std::size_t& begin, std::size_t& end)
{
    begin = 0;
    end = text.size();
    while (begin < end && IsBlankChar(text[begin]))
        ++begin;
    while (end > begin && IsBlankChar(text[end - 1]))
        --end;
    // The limit counts what is left after trimming, including a unit if there is one.
    return end - begin <= kLongestTypedNumber;
}

}  // namespace

std::optional<double> ReadTypedNumber(const std::wstring& text) { return ReadTypedNumber(text, UserDecimalSeparator()); }

std::optional<double> ReadTypedNumber(const std::wstring& text, wchar_t separator)
{
    std::size_t begin = 0, end = 0;
    if (!TrimmedSpan(text, begin, end))
        return std::nullopt;
    std::string ascii;
    if (ScanTypedNumber(text, begin, end, separator, ascii) != end)
        return std::nullopt;
    // Blank text gets this far, because its scan ends where it began, which is also the end. The
    // empty ascii is then refused by the conversion.
    return ConvertScanned(ascii);
}

std::optional<TypedLength> ReadTypedLength(const std::wstring& text)
{
    return ReadTypedLength(text, UserDecimalSeparator());
}

std::optional<TypedLength> ReadTypedLength(const std::wstring& text, wchar_t separator)
{
    std::size_t begin = 0, end = 0;
    if (!TrimmedSpan(text, begin, end))
        return std::nullopt;
    std::string ascii;
    // With ',' as the separator, "25,4 mm" leaves "25.4" in ascii and pos on the blank; the rest
    // is then matched as the unit and gives 1.
    std::size_t pos = ScanTypedNumber(text, begin, end, separator, ascii);
    if (pos == begin)
        return std::nullopt;
    const auto value = ConvertScanned(ascii);
    if (!value)
        return std::nullopt;
    TypedLength length{*value, -1};
    if (pos == end)
        return length;
    while (pos < end && IsBlankChar(text[pos]))
        ++pos;
    // The trimmed span cannot end in a blank, so at least one character is left here. Anything but
    // a whole unit word refuses the entire text.
    length.unit = UnitWord(text, pos, end);
    if (length.unit < 0)
        return std::nullopt;
    return length;
}

std::optional<int> ReadTypedInteger(const std::wstring& text)
{
    // The value is tested, not the spelling, so "1e3" gives 1000 and "2.5" is refused. Both int
    // limits are exact as doubles, which keeps the cast below within range.
    const auto value = ReadTypedNumber(text);
    if (!value || std::trunc(*value) != *value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

std::wstring ShortNumberText(double value, int decimals)
{
    std::wstring text = fmt::format(L"{:.{}f}", value, decimals);
    // Zeros are dropped only after a decimal point; otherwise 100 with no decimals would shrink to
    // 1. With three decimals 2.5 goes from "2.500" to "2.5", and 3 from "3.000" to "3".
    if (text.find(L'.') != std::wstring::npos) {
        while (text.back() == L'0')
            text.pop_back();
        if (text.back() == L'.')
            text.pop_back();
    }
    // A tiny negative value ends up here: -0.0004 with three decimals is "-0.000", trimmed to
    // "-0".
    if (text == L"-0")
        text = L"0";
    // This comes last because the trimming above looks for '.'.
    return InUserDecimals(text);
}
