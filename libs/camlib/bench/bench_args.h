#pragma once
// Reading the numeric arguments of the stand-alone benchmark programs, in any
// locale.

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace benchargs {

inline bool ParseDouble(const char* text, double& value)
{
    const std::string s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

inline bool ParseInt(const char* text, int& value)
{
    const std::string s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace benchargs
