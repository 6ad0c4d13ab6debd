#include "bv/platform/memory_info.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bv {

std::uint64_t GetAvailableMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    const std::string key = "MemAvailable:";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024u;
    }
    return 0;
}

std::uint64_t GetInstalledMemoryKiB()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 1024u;
}

} // namespace bv
