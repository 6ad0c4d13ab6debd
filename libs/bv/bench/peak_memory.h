#pragma once
// The process's peak resident size (Linux ru_maxrss) in megabytes: a high-water
// mark over the whole run, so run one benchmark at a time (--benchmark_filter)
// to read it per case.

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A field of /proc/self/status in megabytes ("VmRSS" now, "VmHWM" the
// high-water mark since ResetPeak); 0 when absent.
inline double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

// Starts the resident high-water mark again from what is held now, freed heap
// handed back first so that only what is still held counts.
inline void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
