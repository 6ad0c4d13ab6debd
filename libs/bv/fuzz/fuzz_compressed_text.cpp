// Compressed text from outside: any bytes decompress or fail within the output
// cap, and what decompressed compresses and decompresses back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bv/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMaxOutput = std::size_t(1) << 22;
    std::string out;
    if (!bv::DecompressString(std::string_view(reinterpret_cast<const char*>(data), size), out, kMaxOutput))
        return 0;
    std::string packed, back;
    if (!bv::CompressString(out, packed) || !bv::DecompressString(packed, back, kMaxOutput) || back != out)
        std::abort();
    return 0;
}
