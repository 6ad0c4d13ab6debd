/*
 * Computes a table-driven CRC-32 whose running value the caller holds: each call updates it in
 * place and also returns it, and the number overloads reduce to the byte version.
 */
#include "bv/crc32.h"

#include <array>
#include <cstring>

namespace bv {

namespace {
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Runs one byte through eight single-bit steps: 128 shifts down to 1 in seven, and the
        // eighth gives 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> TABLE = MakeTable();

// Values are fed as they are stored by a little-endian machine, whatever the
// host, so checksums in files agree everywhere.
template <typename U>
uint32_t FeedLittleEndian(uint32_t& crc, U bits)
{
    unsigned char bytes[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return Crc32Update(crc, bytes, sizeof bytes);
}
} // namespace

uint32_t Crc32Update(uint32_t& crc, const void* data, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // Undoes the previous call's final inversion, so data fed in pieces gives the same result as
    // in one call; zero length leaves crc unchanged.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        c = (c >> 8) ^ TABLE[(c ^ p[i]) & 0xFF];
    crc = c ^ 0xFFFFFFFFu;
    return crc;
}

uint32_t Crc32Update(uint32_t& crc, int value)
{
    return FeedLittleEndian(crc, static_cast<uint32_t>(value));
}

uint32_t Crc32Update(uint32_t& crc, double value)
{
    uint64_t bits;
    // Takes the exact bit pattern, so 0.0 and -0.0 give different checksums though they compare
    // equal.
    std::memcpy(&bits, &value, sizeof bits);
    return FeedLittleEndian(crc, bits);
}

} // namespace bv
