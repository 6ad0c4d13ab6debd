#pragma once
// The process's peak resident size (Linux ru_maxrss) in megabytes: a high-water
// mark over the whole run, so run one benchmark at a time (--benchmark_filter)
// to read it per case.

#include <sys/resource.h>

inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
