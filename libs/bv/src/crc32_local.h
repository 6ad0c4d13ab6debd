#pragma once
// Running CRC-32 (reflected polynomial 0xEDB88320, inverted on entry and exit)
// used by the binary file, the archives and the vertex index until the shared
// checksum routines are merged; the value is the same as theirs.
#include <cstddef>
#include <cstdint>

namespace bv::detail {

inline uint32_t Crc32Feed(uint32_t& crc, const void* data, std::size_t n)
{
    static const auto table = [] {
        struct T { uint32_t v[256]; } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.v[i] = c;
        }
        return t;
    }();
    auto p = static_cast<const unsigned char*>(data);
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = table.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    crc = c ^ 0xFFFFFFFFu;
    return crc;
}

} // namespace bv::detail
