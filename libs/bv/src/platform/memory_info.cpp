#include "bv/platform/memory_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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

std::uint64_t GetResidentMemoryBytesOf(int pid)
{
    // "size resident shared text lib data dt", in pages, read into buffers
    // on the stack: this runs when memory is nearly gone.
    char path[40] = "/proc/self/statm";
    if (pid > 0) {
        char* end = std::to_chars(path + 6, path + sizeof path - 7, pid).ptr;
        std::copy_n("/statm", 7, end);
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof text);
    ::close(fd);
    if (length <= 0)
        return 0;
    const char* const end = text + length;
    const char* at = std::find(static_cast<const char*>(text), end, ' ');
    std::uint64_t pages = 0;
    if (at == end || std::from_chars(at + 1, end, pages).ec != std::errc())
        return 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
}

std::uint64_t GetResidentMemoryBytes() { return GetResidentMemoryBytesOf(0); }

} // namespace bv
