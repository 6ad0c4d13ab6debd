#include "bv/platform/memory_info.h"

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

} // namespace bv
