#pragma once
// The high-resolution counter behind PerfTimer.
#include <cstdint>

namespace bv {

// Counts per second; false when there is no such counter.
bool QueryPerfFrequency(int64_t& frequency);
bool QueryPerfCounter(int64_t& count);

} // namespace bv
