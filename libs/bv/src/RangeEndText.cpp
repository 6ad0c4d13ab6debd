/*
 * Writes the end of a numeric range as text that does not round outside it. Text that reads back
 * as the end is preferred; otherwise a least end is rounded up and a greatest end down.
 */
#include "bv/RangeEndText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "bv/str.h"

namespace {

// Text the range's end reads back as, within rounding of the end itself.
bool ReadsAs(const std::string& text, double end)
{
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return std::fabs(back - end) <= 1e-12 * std::max(1.0, std::fabs(end));
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::wstring RangeEndToWString(double end, int decimals, bool least)
{
    constexpr int kMostDecimals = 6;
    const int shown = std::abs(decimals);
    for (int d = shown; d <= std::max(shown, kMostDecimals); ++d)
        if (ReadsAs(fmt::format("{:.{}f}", end, d), end))
            return DoubleToWString(end, d);
    // For 0.1234567 with two decimals, even six do not read back, so a least end becomes 0.13 and
    // a greatest 0.12.
    const double step = std::pow(10.0, -shown);
    return DoubleToWString((least ? std::ceil(end / step) : std::floor(end / step)) * step, shown);
}

std::wstring RangeEndToFigures(double end, int figures, bool least)
{
    const auto written = [figures](double v) { return fmt::format("{:.{}g}", v, figures); };
    if (end == 0.0 || !std::isfinite(end) || ReadsAs(written(end), end))
        return Wide(written(end));
    // Step is one unit of the last figure: 12.345 at three figures gives 0.1, hence 12.4 or 12.3.
    const double step = std::pow(10.0, std::floor(std::log10(std::fabs(end))) - (figures - 1));
    return Wide(written((least ? std::ceil(end / step) : std::floor(end / step)) * step));
}

std::wstring RangeEndToNotice(double end, int decimals, bool least)
{
    std::wstring text = RangeEndToWString(end, decimals, least);
    // Without a point the zeros are significant: 100 must not become 1.
    if (text.find(L'.') == std::wstring::npos)
        return text;
    text.erase(text.find_last_not_of(L'0') + 1);
    if (text.back() == L'.')
        text.pop_back();
    return text == L"-0" ? L"0" : text;
}
