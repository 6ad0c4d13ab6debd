#pragma once
// A wall-clock stopwatch that logs elapsed seconds at info level.
#include <cstdint>
#include <string>

namespace bv {

class PerfTimer {
public:
    PerfTimer();
    bool Start();
    // Seconds since Start; 0 without a high-resolution counter.
    double Seconds() const;
    // Logs "PerfTimer {seconds}".
    void Log() const;
    // Logs the prefix followed directly by the seconds.
    void Log(const std::string& prefix) const;

private:
    int valid = 0;
    int64_t frequency = 0;
    int64_t start = 0;
};

} // namespace bv
