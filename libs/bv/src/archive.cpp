/*
 * Moves values into and out of archives and keeps a running checksum for archives held in memory.
 * The operators turn each value into primitive writes or reads and return the archive, so calls
 * can be chained. A string travels as its length followed by its bytes. The buffer classes fold
 * the bytes they move into a CRC, which WriteCRC appends and CheckCRC compares, so a reader must
 * consume the same bytes as the writer produced before it checks.
 */
#include "bv/archive.h"

#include "bv/crc32.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bv {

// --- streaming operators ------------------------------------------------

archive_out& operator<<(archive_out& a, bool value)
{
    a.WriteInt(value ? 1 : 0);
    return a;
}
archive_out& operator<<(archive_out& a, int32_t value)
{
    a.WriteInt(value);
    return a;
}
archive_out& operator<<(archive_out& a, uint32_t value)
{
    a.WriteUnsigned(value);
    return a;
}
archive_out& operator<<(archive_out& a, uint8_t value)
{
    a.WriteByte(value);
    return a;
}
archive_out& operator<<(archive_out& a, float value)
{
    a.WriteFloat(value);
    return a;
}
archive_out& operator<<(archive_out& a, double value)
{
    a.WriteDouble(value);
    return a;
}
archive_out& operator<<(archive_out& a, const std::string& value)
{
    // The length field holds 32 bits: longer text is cut rather than left unreadable.
    auto n = std::min<std::size_t>(value.size(), std::numeric_limits<int32_t>::max());
    a.WriteInt(static_cast<int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        a.WriteByte(static_cast<uint8_t>(value[i]));
    return a;
}

archive_in& operator>>(archive_in& a, bool& value)
{
    // Reading into a temporary leaves the caller's value unchanged when the read fails; any
    // nonzero integer counts as true.
    int32_t v = 0;
    if (a.ReadInt(v))
        value = v != 0;
    return a;
}
archive_in& operator>>(archive_in& a, int32_t& value)
{
    a.ReadInt(value);
    return a;
}
archive_in& operator>>(archive_in& a, uint32_t& value)
{
    a.ReadUnsigned(value);
    return a;
}
archive_in& operator>>(archive_in& a, uint8_t& value)
{
    a.ReadByte(value);
    return a;
}
archive_in& operator>>(archive_in& a, float& value)
{
    a.ReadFloat(value);
    return a;
}
archive_in& operator>>(archive_in& a, double& value)
{
    a.ReadDouble(value);
    return a;
}
archive_in& operator>>(archive_in& a, std::string& value)
{
    int32_t len = 0;
    a.ReadInt(len);
    // A failed length read leaves the old text in place. A negative length passes this test but
    // never enters the loop, so it gives an empty string.
    if (!a.good())
        return a;
    value.clear();
    // A corrupt length ends with the data, not after billions of failed reads.
    for (int32_t i = 0; i < len && a.good(); ++i) {
        uint8_t b = 0;
        if (a.ReadByte(b))
            value.push_back(static_cast<char>(b));
    }
    return a;
}

// --- in-memory output ---------------------------------------------------

bool archive_buffer_out::WriteString(const std::string& value)
{
    // Refuses an oversized string before anything is written, whereas operator<< cuts it to fit.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    WriteInt(static_cast<int32_t>(value.size()));
    return WriteBytes(value.size(), value.data());
}

bool archive_buffer_out::WriteBytes(std::size_t n, const void* src)
{
    buffer.append(static_cast<const char*>(src), n);
    Crc32Update(crc, src, n);
    return true;
}

bool archive_buffer_out::WriteCRC()
{
    return WriteInt(static_cast<int32_t>(crc));
}

// --- in-memory input ----------------------------------------------------

archive_buffer_in::archive_buffer_in(const void* data, std::size_t length)
    : buffer(static_cast<const char*>(data), length)
{
}

archive_buffer_in::archive_buffer_in(std::string bytes) : buffer(std::move(bytes)) {}

bool archive_buffer_in::ReadBytes(std::size_t n, void* dest)
{
    // A short read delivers what is left and sets overrun: asking for 8 bytes with 3 remaining
    // copies 3, moves pos to the end and leaves the other 5 bytes of dest untouched.
    std::size_t k = std::min<std::size_t>(n, Remaining());
    if (k) {
        std::memcpy(dest, buffer.data() + pos, k);
        Crc32Update(crc, dest, k);
    }
    pos += k;
    if (k < n)
        overrun = true;
    return good();
}

bool archive_buffer_in::ReadString(std::string& value)
{
    uint32_t len = 0;
    if (!ReadUnsigned(len))
        return false;
    value.clear();
    // Clipping to the remaining bytes keeps a corrupt length from causing a huge allocation.
    std::size_t k = std::min<std::size_t>(len, Remaining());
    value.assign(buffer, pos, k);
    Crc32Update(crc, value.data(), k);
    pos += k;
    if (k < len)
        overrun = true;
    return good();
}

bool archive_buffer_in::CheckCRC()
{
    // Copied before the stored value is read, so that this read cannot alter the sum being
    // compared.
    uint32_t expected = crc;
    int32_t stored = 0;
    if (!ReadInt(stored))
        return false;
    // The cast undoes the one in WriteCRC: 0xFFFFFFFF is written as -1 and compares equal again
    // here.
    return static_cast<uint32_t>(stored) == expected;
}

} // namespace bv
