/*
 * Builds the texts that value prompts show and turns the typed answers back into numbers. Entries
 * go first to the typed-number readers; HugeNumberSign takes a second look for numbers too large
 * for a double. The two families differ on range: AcceptNumber and AcceptInteger refuse an entry
 * outside it, while MakeLengthPrompt and ReadLength pull the value into it. Throughout, equal
 * limits mean that there is no range.
 */
#include "PromptLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "bv/str.h"
#include "gui/TypedNumber.h"

namespace {

// The whole entry (blanks around it aside) as narrow text with '.' for the
// user's decimal separator, when it holds only the makings of a number; else empty.
std::string WholeNumberText(const std::wstring& text)
{
    // With ',' as the user's separator, "1,5" becomes "1.5", while a typed "1.5" gives the empty
    // text, because '.' is then not an accepted character.
    const wchar_t separator = UserDecimalSeparator();
    const std::wstring trimmed = Trimmed(text);
    std::string out;
    for (const wchar_t c : trimmed) {
        if (c == separator)
            out += '.';
        else if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'e' || c == L'E')
            out += static_cast<char>(c);
        else
            return {};
    }
    // from_chars takes no leading '+'.
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    return out;
}

// std::clamp requires min not to exceed max, so limits must come in order.
double Clamped(double value, double min, double max) { return min == max ? value : std::clamp(value, min, max); }

// +1 or -1 for an entry that is wholly a number too large to hold (1e999,
// -1e999), else 0.
int HugeNumberSign(const std::wstring& text)
{
    const std::string digits = WholeNumberText(text);
    double read = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), read,
                                        std::chars_format::general);
    // The end pointer must reach the end of the text, so "1e999-" is refused although its front
    // part is out of range. Empty text fails here too, which keeps digits[0] below valid.
    if (result.ec != std::errc::result_out_of_range || result.ptr != digits.data() + digits.size())
        return 0;
    // from_chars reports the same error for too large and too small, so the sign of the exponent
    // decides: 1e-999 gives 0, -1e999 gives -1.
    const std::size_t e = digits.find_first_of("eE");
    if (e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-')
        return 0;  // too small to hold: no number either
    return digits[0] == '-' ? -1 : 1;
}

}  // namespace

bool ReadWholeNumber(const std::wstring& text, double& value)
{
    const auto typed = ReadTypedNumber(text);
    if (!typed)
        return false;
    value = *typed;
    return true;
}

bool ReadWholeInteger(const std::wstring& text, int& value)
{
    const auto typed = ReadTypedInteger(text);
    if (!typed)
        return false;
    value = *typed;
    return true;
}

bool IsPromptNumber(const std::wstring& entered)
{
    double ignored = 0;
    return ReadWholeNumber(entered, ignored) || HugeNumberSign(entered) != 0;
}

ValuePrompt MakeNumberPrompt(const std::wstring& prompt, double value, const std::wstring& unitLabel)
{
    ValuePrompt out{prompt, InUserDecimals(DoubleToWString(value, 3))};
    if (!unitLabel.empty())
        out.message += L" (" + unitLabel + L")";
    return out;
}

bool AcceptNumber(const std::wstring& entered, double& value, double min, double max)
{
    // The entry is read into a local, so that a number refused by the range leaves the caller's
    // value alone.
    double number = value;
    if (!ReadWholeNumber(entered, number))
        return false;
    if (min != max && (number < min || number > max))
        return false;
    value = number;
    return true;
}

ValuePrompt MakeIntegerPrompt(const std::wstring& prompt, int value) { return {prompt, std::to_wstring(value)}; }

bool AcceptInteger(const std::wstring& entered, int& value, int min, int max)
{
    int number = value;
    if (!ReadWholeInteger(entered, number))
        return false;
    if (min != max && (number < min || number > max))
        return false;
    value = number;
    return true;
}

LengthPrompt MakeLengthPrompt(const std::wstring& prompt, double valueInUnit, bool mm, double minMM, double maxMM,
                              double minInch, double maxInch)
{
    LengthPrompt out;
    out.min = mm ? minMM : minInch;
    out.max = mm ? maxMM : maxInch;
    // shown keeps the clamped value in full; only the text is limited to three or four decimals.
    out.shown = Clamped(valueInUnit, out.min, out.max);
    out.text.message = prompt + (mm ? L" (mm)" : L" (in)");
    out.text.initial = InUserDecimals(DoubleToWString(out.shown, mm ? 3 : 4));
    return out;
}

double ReadLength(const LengthPrompt& prompt, const std::wstring& entered)
{
    // Starting from shown makes it the answer when nothing can be read. With a range of 0 to 100,
    // both 250 and 1e999 give 100, and -1e999 gives 0.
    double number = prompt.shown;
    // An entry too large to hold is as large as any: it goes to the limit, never to infinity.
    if (!ReadWholeNumber(entered, number) && prompt.min != prompt.max && HugeNumberSign(entered) != 0)
        number = HugeNumberSign(entered) > 0 ? prompt.max : prompt.min;
    return Clamped(number, prompt.min, prompt.max);
}

PositiveLengthEntry CheckPositiveLengthEntry(const std::wstring& entered)
{
    double number = 0;
    const int huge = HugeNumberSign(entered);
    if (!ReadWholeNumber(entered, number) && huge == 0)
        return PositiveLengthEntry::NoNumber;
    // The sign stands for the number, as only the comparison with zero matters: 1e999 counts as 1,
    // -1e999 as -1.
    if (huge != 0)
        number = huge;
    return number > 0 ? PositiveLengthEntry::Positive : PositiveLengthEntry::NotPositive;
}
