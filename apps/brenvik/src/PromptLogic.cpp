#include "PromptLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "bv/str.h"

namespace {

// The leading run of characters a number can consist of, as narrow text.
std::string LeadingNumberText(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    std::string out;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E'))
            break;
        out += static_cast<char>(c);
    }
    // from_chars takes no leading '+'.
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    return out;
}

double Clamped(double value, double min, double max) { return min == max ? value : std::clamp(value, min, max); }

// +1 or -1 for a number too large to hold (1e999, -1e999), else 0.
int HugeNumberSign(const std::wstring& text)
{
    const std::string digits = LeadingNumberText(text);
    double read = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), read,
                                        std::chars_format::general);
    if (result.ec != std::errc::result_out_of_range)
        return 0;
    const std::size_t e = digits.find_first_of("eE");
    if (e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-')
        return 0;  // too small to hold: no number either
    return digits[0] == '-' ? -1 : 1;
}

}  // namespace

bool ReadLeadingNumber(const std::wstring& text, double& value)
{
    const std::string digits = LeadingNumberText(text);
    double read = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), read,
                                        std::chars_format::general);
    if (result.ec != std::errc() || result.ptr == digits.data() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ReadLeadingInteger(const std::wstring& text, int& value)
{
    const std::string digits = LeadingNumberText(text);
    long long read = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), read, 10);
    if (result.ec != std::errc() || result.ptr == digits.data() || read < std::numeric_limits<int>::min() ||
        read > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(read);
    return true;
}

ValuePrompt MakeNumberPrompt(const std::wstring& prompt, double value, const std::wstring& unitLabel)
{
    ValuePrompt out{prompt, DoubleToWString(value, 3)};
    if (!unitLabel.empty())
        out.message += L" (" + unitLabel + L")";
    return out;
}

bool AcceptNumber(const std::wstring& entered, double& value, double min, double max)
{
    double number = value;
    ReadLeadingNumber(entered, number);
    if (min != max && (number < min || number > max))
        return false;
    value = number;
    return true;
}

ValuePrompt MakeIntegerPrompt(const std::wstring& prompt, int value) { return {prompt, std::to_wstring(value)}; }

bool AcceptInteger(const std::wstring& entered, int& value, int min, int max)
{
    int number = value;
    ReadLeadingInteger(entered, number);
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
    out.shown = Clamped(valueInUnit, out.min, out.max);
    out.text.message = prompt + (mm ? L" (mm)" : L" (in)");
    out.text.initial = DoubleToWString(out.shown, mm ? 3 : 4);
    return out;
}

double ReadLength(const LengthPrompt& prompt, const std::wstring& entered)
{
    double number = prompt.shown;
    // An entry too large to hold is as large as any: it goes to the limit, never to infinity.
    if (!ReadLeadingNumber(entered, number) && prompt.min != prompt.max && HugeNumberSign(entered) != 0)
        number = HugeNumberSign(entered) > 0 ? prompt.max : prompt.min;
    return Clamped(number, prompt.min, prompt.max);
}

PositiveLengthEntry CheckPositiveLengthEntry(const std::wstring& entered)
{
    double number = 0;
    const int huge = HugeNumberSign(entered);
    if (!ReadLeadingNumber(entered, number) && huge == 0)
        return PositiveLengthEntry::NoNumber;
    if (huge != 0)
        number = huge;
    return number > 0 ? PositiveLengthEntry::Positive : PositiveLengthEntry::NotPositive;
}
