// Base64 text from outside: any bytes decode or are refused, and what decoded
// encodes to a text that decodes back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bv/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string partial = bv::Base64Decode(text);
    std::string bytes;
    if (!bv::Base64DecodeAll(text, bytes))
        return 0;
    if (bytes != partial)
        std::abort();
    std::string back;
    if (!bv::Base64DecodeAll(bv::Base64Encode(bytes), back) || back != bytes)
        std::abort();
    return 0;
}
