/*
 * Gives byte streams typed reads and writes, with in-memory reader and writer classes at the end.
 * Typed calls go through ReadBytes or WriteBytes, which ask good() first and then turn the byte
 * count returned by read or write into plain success or failure. A stream class therefore only has
 * to move bytes and report how many it moved. No running checksum is kept here; sections can
 * instead be marked with tags, which are 32-bit values computed from names. Values carry no type
 * information, so the reader must make the same calls in the same order as the writer.
 */
#include "bv/binary_stream.h"

#include "bv/crc32.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bv {

namespace {

// A stored length is trusted only as far as the bytes that really arrive:
// strings grow piece by piece instead of being sized to the length up front.
constexpr std::size_t kStreamReadChunk = 64 * 1024;

// count values of T as their raw bytes; a negative count is refused.
template <class T>
bool ReadValues(binary_file_reader& in, int count, T* dest)
{
    return count >= 0 && in.ReadBytes(static_cast<std::size_t>(count) * sizeof(T), dest);
}

template <class T>
bool WriteValues(binary_file_writer& out, int count, const T* src)
{
    return count >= 0 && out.WriteBytes(static_cast<std::size_t>(count) * sizeof(T), src);
}

} // namespace

// The CRC of the characters without the terminating zero, started from 0, so the same name gives
// the same tag when writing and when checking.
uint32_t BinaryTag(const char* name)
{
    uint32_t crc = 0;
    return Crc32Update(crc, name, std::strlen(name));
}

// --- reader -------------------------------------------------------------

bool binary_file_reader::ReadBytes(std::size_t n, void* dest)
{
    if (!good())
        return false;
    // A short read counts as failure, but the bytes it delivered are already in dest and the
    // stream has moved past them.
    return read(n, dest) == n;
}

bool binary_file_reader::ReadArray(int count, int32_t* dest) { return ReadValues(*this, count, dest); }
bool binary_file_reader::ReadArray(int count, uint32_t* dest) { return ReadValues(*this, count, dest); }
bool binary_file_reader::ReadArray(int count, float* dest) { return ReadValues(*this, count, dest); }
bool binary_file_reader::ReadArray(int count, double* dest) { return ReadValues(*this, count, dest); }
bool binary_file_reader::ReadArray(int count, unsigned char* dest) { return ReadValues(*this, count, dest); }

// Any nonzero byte reads as true; on failure value keeps its old content.
bool binary_file_reader::ReadBool(bool& value)
{
    unsigned char b = 0;
    if (!ReadBytes(1, &b))
        return false;
    value = b != 0;
    return true;
}

bool binary_file_reader::ReadInt32(int32_t& value) { return ReadBytes(4, &value); }
bool binary_file_reader::ReadUInt32(uint32_t& value) { return ReadBytes(4, &value); }
bool binary_file_reader::ReadFloat(float& value) { return ReadBytes(4, &value); }
bool binary_file_reader::ReadDouble(double& value) { return ReadBytes(8, &value); }
bool binary_file_reader::ReadUInt16(uint16_t& value) { return ReadBytes(2, &value); }

// Unlike binary_file, a negative length is an error here and a string that ends early comes back
// empty, not partly filled. If the length itself cannot be read, value is left alone.
bool binary_file_reader::ReadString(std::string& value)
{
    int32_t len = 0;
    if (!ReadInt32(len))
        return false;
    value.clear();
    if (len < 0)
        return false;
    auto left = static_cast<std::size_t>(len);
    while (left > 0) {
        std::size_t want = std::min(left, kStreamReadChunk);
        std::size_t at = value.size();
        value.resize(at + want);
        // The string was already enlarged for this piece, so clearing it also removes the zero
        // bytes that no data replaced.
        if (!ReadBytes(want, value.data() + at)) {
            value.clear();
            return false;
        }
        left -= want;
    }
    return true;
}

// The four tag bytes are consumed even when they do not match, so a caller cannot simply try
// another tag at the same position.
bool binary_file_reader::CheckTag(uint32_t expected)
{
    uint32_t value = 0;
    return ReadUInt32(value) && value == expected;
}

bool binary_file_reader::CheckTag(const char* name)
{
    return CheckTag(BinaryTag(name));
}

// --- writer -------------------------------------------------------------

bool binary_file_writer::WriteBytes(std::size_t n, const void* src)
{
    if (!good())
        return false;
    return write(n, src) == n;
}

bool binary_file_writer::WriteArray(int count, const int32_t* src) { return WriteValues(*this, count, src); }
bool binary_file_writer::WriteArray(int count, const uint32_t* src) { return WriteValues(*this, count, src); }
bool binary_file_writer::WriteArray(int count, const float* src) { return WriteValues(*this, count, src); }
bool binary_file_writer::WriteArray(int count, const double* src) { return WriteValues(*this, count, src); }
bool binary_file_writer::WriteArray(int count, const unsigned char* src) { return WriteValues(*this, count, src); }

bool binary_file_writer::WriteBool(bool value)
{
    unsigned char b = value ? 1 : 0;
    return WriteBytes(1, &b);
}

bool binary_file_writer::WriteInt32(int32_t value) { return WriteBytes(4, &value); }
bool binary_file_writer::WriteUInt32(uint32_t value) { return WriteBytes(4, &value); }
bool binary_file_writer::WriteFloat(float value) { return WriteBytes(4, &value); }
bool binary_file_writer::WriteDouble(double value) { return WriteBytes(8, &value); }
bool binary_file_writer::WriteUInt16(uint16_t value) { return WriteBytes(2, &value); }

// Writes a 32-bit length and then the bytes with no terminator, so embedded zeros survive. An
// oversized string is refused before the length goes out, and an empty one is the length alone.
bool binary_file_writer::WriteString(const std::string& value)
{
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    return WriteInt32(static_cast<int32_t>(value.size())) &&
           (value.empty() || WriteBytes(value.size(), value.data()));
}

bool binary_file_writer::WriteTag(uint32_t tag) { return WriteUInt32(tag); }
bool binary_file_writer::WriteTag(const char* name) { return WriteTag(BinaryTag(name)); }

// --- in-memory forms ----------------------------------------------------

binary_file_reader_string::binary_file_reader_string(std::vector<unsigned char> bytes)
    : data(std::move(bytes))
{
}

binary_file_reader_string::binary_file_reader_string(const std::string& bytes)
    : data(bytes.begin(), bytes.end())
{
}

// Hands over whatever is left when less than n remains. With 10 bytes held and pos at 8, a request
// for 4 copies 2, moves pos to 10 and returns 2, which ReadBytes reports as failure.
std::size_t binary_file_reader_string::read(std::size_t n, void* dest)
{
    std::size_t left = pos < data.size() ? data.size() - pos : 0;
    std::size_t k = std::min(n, left);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (k)
        std::memcpy(dest, data.data() + pos, k);
    pos += k;
    return k;
}

// The string grows as needed, so the full count is always reported.
std::size_t binary_file_writer_string::write(std::size_t n, const void* src)
{
    data.append(static_cast<const char*>(src), n);
    return n;
}

} // namespace bv
