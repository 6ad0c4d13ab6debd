// The file form of the binary STL reader over the same bytes: it keeps at most
// the complete records the file holds, and nothing of a file shorter than its
// count.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bv/StlReader.h"
#include "bv/str.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/bv_fuzz_binary_stl_" + std::to_string(::getpid()) + ".stl";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::vector<CFace2> faces;
    const StlReadResult result = ReadBinaryStl(ToWide(path), faces, kStlMaxFaces);
    if (result.ok != result.message.empty())
        std::abort();
    if (size >= 84 && faces.size() > (size - 84) / 50)
        std::abort();
    if (size >= 84) {
        const std::uint32_t count = std::uint32_t(data[80]) | std::uint32_t(data[81]) << 8 |
                                    std::uint32_t(data[82]) << 16 | std::uint32_t(data[83]) << 24;
        if (size - 84 < std::uint64_t(count) * 50 && (result.ok || !faces.empty()))
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
