#pragma once
// Running CRC-32 (the reflected polynomial 0xEDB88320 of zlib and PNG). The
// running value is the finished CRC of everything fed so far; start from 0.
#include <cstddef>
#include <cstdint>

namespace bv {

uint32_t Crc32Update(uint32_t& crc, const void* data, std::size_t length);
// Feeds the value's bytes in memory order (little-endian).
uint32_t Crc32Update(uint32_t& crc, int value);
uint32_t Crc32Update(uint32_t& crc, double value);

} // namespace bv
