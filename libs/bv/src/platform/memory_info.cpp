#include "bv/platform/memory_info.h"

#include "bv/platform/memory_sources.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace bv {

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
    char text[128];
    const std::size_t length = ReadSystemMemoryFile(path, text, sizeof text);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? ParseStatmResident(std::string_view(text, length), static_cast<std::uint64_t>(pageSize)) : 0;
}

std::uint64_t GetResidentMemoryBytes() { return GetResidentMemoryBytesOf(0); }

} // namespace bv
