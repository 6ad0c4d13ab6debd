/*
 * Serves the steady clock as raw ticks; a difference of two counts divided by the frequency gives
 * seconds.
 */
#include "bv/platform/perf_counter.h"

#include <chrono>

namespace bv {

bool QueryPerfFrequency(int64_t& frequency)
{
    using period = std::chrono::steady_clock::period;
    frequency = period::den / period::num;
    return true;
}

bool QueryPerfCounter(int64_t& count)
{
    count = std::chrono::steady_clock::now().time_since_epoch().count();
    return true;
}

} // namespace bv
