/*
 * Measures elapsed seconds from the platform's counter. Start must come before Seconds or Log;
 * reading does not stop the timer, and a failed or unusable counter reads as 0.0.
 */
#include "bv/PerfTimer.h"

#include "bv/platform/perf_counter.h"

#include <spdlog/spdlog.h>

namespace bv {

PerfTimer::PerfTimer()
{
    valid = QueryPerfFrequency(frequency) && frequency > 0 ? 1 : 0;
}

bool PerfTimer::Start()
{
    return valid && QueryPerfCounter(start);
}

double PerfTimer::Seconds() const
{
    int64_t now = 0;
    if (!valid || !QueryPerfCounter(now))
        return 0.0;
    return double(now - start) / double(frequency);
}

void PerfTimer::Log() const
{
    spdlog::info("PerfTimer {}", Seconds());
}

void PerfTimer::Log(const std::string& prefix) const
{
    spdlog::info("{}{}", prefix, Seconds());
}

} // namespace bv
