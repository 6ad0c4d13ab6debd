#include "gui/IntegerText.h"

#include <charconv>
#include <cstdint>

bool ReadIntegerText(const std::string& text, int& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // std::from_chars takes no '+', so the sign is read apart and the
    // magnitude in 64 bits, which also holds the one extra negative value.
    std::uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(p, end, magnitude);
    if (error != std::errc() || stop == p)
        return false;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    if (magnitude > static_cast<std::uint64_t>(limit))
        return false;
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    value = static_cast<int>(signedValue);
    return stop == end;
}
