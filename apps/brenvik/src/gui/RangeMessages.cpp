#include "gui/RangeMessages.h"

#include <cmath>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>

#include "bv/str.h"

#include "gui/FormatNumber.h"
#include "gui/TypedNumber.h"

namespace {

bool Inside(double value, double min, double max) { return std::isfinite(value) && min <= value && value <= max; }

std::wstring BetweenMessage(const std::wstring& name, const std::wstring& low, const std::wstring& high)
{
    const std::wstring format = wxGetTranslation("{} must be between '{}' and '{}'").ToStdWstring();
    return fmt::format(fmt::runtime(format), name, InUserDecimals(low), InUserDecimals(high));
}

}  // namespace

std::optional<std::wstring> DimensionRangeMessage(double valueMM, bool isMM, double minMM, double maxMM,
                                                  double minInch, double maxInch, const std::wstring& name)
{
    const double value = isMM ? valueMM : valueMM / 25.4;
    const double min = isMM ? minMM : minInch;
    const double max = isMM ? maxMM : maxInch;
    if (Inside(value, min, max))
        return std::nullopt;
    const int decimals = DimensionDecimals(isMM);
    return BetweenMessage(name, FormatNumberW(min, decimals), FormatNumberW(max, decimals));
}

std::optional<std::wstring> PositiveDimensionMessage(double valueMM, bool isMM, const std::wstring& name)
{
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
    return BetweenMessage(name, FormatNumberW(min, decimals), FormatNumberW(max, decimals));
}

std::optional<std::wstring> FiniteNumberMessage(double value, int decimals, double min, double max,
                                                const std::wstring& name)
{
    if (std::isfinite(value))
        return std::nullopt;
    return BetweenMessage(name, FormatNumberW(min, decimals), FormatNumberW(max, decimals));
}

std::optional<std::wstring> IntegerRangeMessage(int value, int min, int max, const std::wstring& name)
{
    if (min <= value && value <= max)
        return std::nullopt;
    return BetweenMessage(name, fmt::format(L"{}", min), fmt::format(L"{}", max));
}
