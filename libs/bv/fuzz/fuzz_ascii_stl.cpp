// ASCII STL text from outside: read or refused with a line-numbered message,
// never a crash, a hang or a stack overflow on long lines.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bv/StlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CFace2> faces;
    std::wstring error;
    const bool ok = ReadAsciiStlFromMemory(std::string_view(reinterpret_cast<const char*>(data), size), faces, error);
    if (ok != error.empty())
        std::abort();
    if (!ok && error.rfind(L"ASCII STL Error on line:", 0) != 0)
        std::abort();
    return 0;
}
