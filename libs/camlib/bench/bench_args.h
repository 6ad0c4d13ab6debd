#pragma once
// Reading the numeric arguments of the stand-alone benchmark programs, in any
// locale.

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>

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

// A thread count: a whole number, 0 for every hardware thread.
inline bool ParseThreads(const char* text, int& threads)
{
    if (!ParseInt(text, threads) || threads < 0)
        return false;
    if (threads == 0)
        threads = std::thread::hardware_concurrency() > 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    return true;
}

} // namespace benchargs
