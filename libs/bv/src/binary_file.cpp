/*
 * Reads and writes typed binary data through one object that works either on a C file or on a
 * string held in memory. Opening chooses the store and the direction; after that the typed calls
 * end in Read, Write or AppendBytes, which move the bytes and feed them to a running CRC. That
 * checksum ties both sides together: WriteCRC stores its current value as a trailer, and CheckCRC
 * compares a trailer with what has been read so far. A reader must therefore consume the bytes
 * before the trailer in the order they were written, or the check fails.
 */
#include "bv/binary_file.h"

#include "bv/platform/FileOpen.h"
#include "bv/crc32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "binary files store values in the machine's own little-endian order");

namespace bv {

namespace {

// Strings are read in pieces of this size, so a corrupt length can only make
// the string as long as the data that is really there.
constexpr std::size_t kReadChunk = 64 * 1024;

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Wide text is stored as UTF-16 code units whatever the width of wchar_t.
std::u16string ToUtf16Units(const std::wstring& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        auto c = static_cast<uint32_t>(wc);
        if constexpr (sizeof(wchar_t) > 2) {
            // Code points above 0xFFFF need two units: 0x1F600 less 0x10000 is 0xF600, whose high
            // bits give 0xD83D and whose low ten bits give 0xDE00.
            if (c > 0xFFFF && c <= 0x10FFFF) {
                c -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
                continue;
            }
            // Beyond the last code point UTF-16 has no encoding, so a question mark is stored
            // instead of failing the write.
            if (c > 0x10FFFF)
                c = '?';
        }
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// Joins surrogate pairs where wchar_t is wide enough, so 0xD83D, 0xDE00 becomes 0x1F600. A lone
// surrogate passes through unchanged, as does every unit when wchar_t has 16 bits.
std::wstring FromUtf16Units(const std::u16string& units)
{
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if constexpr (sizeof(wchar_t) > 2) {
            if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// The stored length of a string; one that is not positive stands for an empty string.
bool ReadLengthPrefix(binary_file& file, std::size_t& len)
{
    int32_t stored = 0;
    if (!file.ReadInt32(stored))
        return false;
    len = stored > 0 ? static_cast<std::size_t>(stored) : 0;
    return true;
}

} // namespace

binary_file::~binary_file()
{
    Close();
}

// Both Open overloads start here, so a reused object drops its old file, memory contents and
// checksum first, and a failed open leaves it closed.
void binary_file::Reset(bool write)
{
    Close();
    inMemory = false;
    writing = write;
    crc = 0;
    buffer.clear();
    pos = 0;
}

bool binary_file::Open(const std::string& utf8Path, bool write)
{
    Reset(write);
    file = FileOpen(utf8Path, write ? "wb" : "rb");
    return file != nullptr;
}

bool binary_file::Open(const std::wstring& path, bool write)
{
    Reset(write);
    file = FileOpen(path, write ? "wb" : "rb");
    return file != nullptr;
}

// Takes over the bytes and reads them from the start with a fresh checksum. An open file is closed
// first because in-memory reads never look at it.
void binary_file::OpenString(std::string bytes)
{
    Close();
    crc = 0;
    buffer = std::move(bytes);
    pos = 0;
    inMemory = true;
    writing = false;
}

void binary_file::OpenMemoryWrite(int capacity)
{
    Close();
    if (capacity > 0)
        buffer.reserve(static_cast<std::size_t>(capacity));
    pos = 0;
    inMemory = true;
    writing = true;
}

void binary_file::Close()
{
    if (file) {
        std::fclose(file);
        // A null pointer makes a second Close harmless, as when the destructor follows an explicit
        // call.
        file = nullptr;
    }
}

bool binary_file::Read(std::size_t n, void* dest)
{
    if (inMemory) {
        // Comparing with the bytes left, not with pos + n, avoids wrap-around for a huge n. A
        // request that is too long moves neither pos nor crc, whereas a short file read below
        // consumes and checksums what it got.
        if (pos > buffer.size() || n > buffer.size() - pos)
            return false;
        if (n)
            std::memcpy(dest, buffer.data() + pos, n);
        pos += n;
        Crc32Update(crc, dest, n);
        return true;
    }
    if (!file)
        return false;
    std::size_t got = n ? std::fread(dest, 1, n, file) : 0;
    Crc32Update(crc, dest, got);
    return got == n;
}

// Grows out one chunk at a time: 150000 bytes arrive as 65536, 65536 and 18928. When the source
// runs short, the bytes that did arrive stay in out and in crc, and the result is false.
bool binary_file::AppendBytes(std::size_t n, std::string& out)
{
    while (n > 0) {
        std::size_t want = std::min(n, kReadChunk);
        std::size_t got;
        std::size_t at = out.size();
        if (inMemory) {
            std::size_t left = pos < buffer.size() ? buffer.size() - pos : 0;
            got = std::min(want, left);
            out.append(buffer, pos, got);
            pos += got;
        } else {
            if (!file)
                return false;
            out.resize(at + want);
            got = std::fread(out.data() + at, 1, want, file);
            // Cuts off the zero-filled tail that a short fread leaves.
            out.resize(at + got);
        }
        Crc32Update(crc, out.data() + at, got);
        if (got < want)
            return false;
        n -= got;
    }
    return true;
}

bool binary_file::ReadElements(int count, std::size_t size, void* dest)
{
    if (count < 0)
        return false;
    auto c = static_cast<std::size_t>(count);
    // Where size_t has 32 bits, 0x40000000 elements of 4 bytes would wrap to a request for 0 bytes
    // and appear to succeed.
    if (c > std::numeric_limits<std::size_t>::max() / size)
        return false;
    return Read(c * size, dest);
}

bool binary_file::ReadArray(int count, int32_t* dest) { return ReadElements(count, 4, dest); }
bool binary_file::ReadArray(int count, uint32_t* dest) { return ReadElements(count, 4, dest); }
bool binary_file::ReadArray(int count, float* dest) { return ReadElements(count, 4, dest); }
bool binary_file::ReadArray(int count, double* dest) { return ReadElements(count, 8, dest); }
bool binary_file::ReadArray(int count, unsigned char* dest) { return ReadElements(count, 1, dest); }

bool binary_file::ReadBool(bool& value)
{
    unsigned char b = 0;
    if (!Read(1, &b))
        return false;
    value = b != 0;
    return true;
}

bool binary_file::ReadInt32(int32_t& value) { return Read(4, &value); }
bool binary_file::ReadUInt32(uint32_t& value) { return Read(4, &value); }
bool binary_file::ReadFloat(float& value) { return Read(4, &value); }
bool binary_file::ReadDouble(double& value) { return Read(8, &value); }

// A failed length read leaves value as it was; a source that ends inside the text leaves the part
// that was read and returns false.
bool binary_file::ReadString(std::string& value)
{
    std::size_t len = 0;
    if (!ReadLengthPrefix(*this, len))
        return false;
    value.clear();
    return len == 0 || AppendBytes(len, value);
}

bool binary_file::ReadWString(std::wstring& value)
{
    std::size_t len = 0;
    if (!ReadLengthPrefix(*this, len))
        return false;
    value.clear();
    if (len == 0)
        return true;
    std::string bytes;
    bool ok = AppendBytes(len * 2, bytes);
    // Only whole units are decoded. If 3 units are announced but 5 bytes arrive, value gets 2
    // units and the call still returns false.
    std::u16string units(bytes.size() / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes.data(), units.size() * 2);
    value = FromUtf16Units(units);
    return ok;
}

bool binary_file::CheckCRC()
{
    // Must be saved before the trailer is read, because ReadUInt32 feeds the trailer's own bytes
    // into crc.
    uint32_t expected = crc;
    uint32_t stored = 0;
    if (!ReadUInt32(stored))
        return false;
    return stored == expected;
}

bool binary_file::Write(std::size_t n, const void* src)
{
    if (inMemory) {
        buffer.append(static_cast<const char*>(src), n);
        pos += n;
        // Fed like file writes, so a trailer written in memory checks when read back.
        Crc32Update(crc, src, n);
        return true;
    }
    if (!file || !writing)
        return false;
    std::size_t put = n ? std::fwrite(src, 1, n, file) : 0;
    Crc32Update(crc, src, put);
    return put == n;
}

bool binary_file::WriteElements(int count, std::size_t size, const void* src)
{
    if (count < 0)
        return false;
    return Write(static_cast<std::size_t>(count) * size, src);
}

bool binary_file::WriteArray(int count, const int32_t* src) { return WriteElements(count, 4, src); }
bool binary_file::WriteArray(int count, const uint32_t* src) { return WriteElements(count, 4, src); }
bool binary_file::WriteArray(int count, const float* src) { return WriteElements(count, 4, src); }
bool binary_file::WriteArray(int count, const double* src) { return WriteElements(count, 8, src); }
bool binary_file::WriteArray(int count, const unsigned char* src) { return WriteElements(count, 1, src); }

bool binary_file::WriteBool(bool value)
{
    unsigned char b = value ? 1 : 0;
    return Write(1, &b);
}

bool binary_file::WriteInt32(int32_t value) { return Write(4, &value); }
bool binary_file::WriteUInt32(uint32_t value) { return Write(4, &value); }
bool binary_file::WriteFloat(float value) { return Write(4, &value); }
bool binary_file::WriteDouble(double value) { return Write(8, &value); }

bool binary_file::WriteString(const std::string& value)
{
    // Refused before anything is written, since the length field is a signed 32-bit number.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    bool ok = WriteInt32(static_cast<int32_t>(value.size()));
    return Write(value.size(), value.data()) && ok;
}

bool binary_file::WriteWString(const std::wstring& value)
{
    // The stored length counts UTF-16 units, not wchar_t elements: with a 32-bit wchar_t, a lone
    // 0x1F600 is stored as length 2 and 4 bytes.
    std::u16string units = ToUtf16Units(value);
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (!WriteInt32(static_cast<int32_t>(units.size())))
        return false;
    for (char16_t u : units)
        if (!Write(2, &u))
            return false;
    return true;
}

bool binary_file::WriteCRC()
{
    // Writing the trailer also feeds it into crc, so a later trailer covers this one. CheckCRC
    // does the same on reading, which keeps both sides in step.
    uint32_t value = crc;
    return WriteUInt32(value);
}

} // namespace bv
