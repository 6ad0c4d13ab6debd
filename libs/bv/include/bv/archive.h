/*
 * Geometry code saves through an abstract writer and loads through a matching abstract reader, so
 * it need not know where the bytes go. The stream operators sit on top of both and can be chained.
 * In the in-memory pair each fixed-size number passes through one raw byte routine as its bare
 * bytes, with no type tag. A loader must therefore ask for the same types in the same order as the
 * saver wrote them.
 */
#pragma once
// Typed binary archives (little-endian, CRC-32 trailer) through which the
// machining geometry saves and loads itself, and their in-memory forms.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bv {

class archive_out {
public:
    virtual ~archive_out() = default;
    virtual bool good() = 0;
    // Reserved; no archive gives it a meaning.
    virtual bool Spare() { return false; }
    virtual bool WriteByte(uint8_t value) = 0;
    virtual bool WriteInt(int32_t value) = 0;
    // A second 32-bit kind that the in-memory archive does not take.
    virtual bool WriteLong(int32_t value) { return false; }
    virtual bool WriteUnsigned(uint32_t value) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual bool WriteDouble(double value) = 0;
    virtual bool WriteString(const std::string& value) = 0;
    virtual bool WriteBytes(std::size_t n, const void* src) = 0;
    virtual bool WriteCRC() = 0;
};

class archive_in {
public:
    virtual ~archive_in() = default;
    virtual bool good() = 0;
    virtual bool Spare() { return false; }
    virtual bool ReadByte(uint8_t& value) = 0;
    virtual bool ReadInt(int32_t& value) = 0;
    virtual bool ReadLong(int32_t& value) { return false; }
    virtual bool ReadUnsigned(uint32_t& value) = 0;
    virtual bool ReadFloat(float& value) = 0;
    virtual bool ReadDouble(double& value) = 0;
    virtual bool ReadString(std::string& value) = 0;
    virtual bool ReadBytes(std::size_t n, void* dest) = 0;
    virtual bool CheckCRC() = 0;
    // The bytes not yet read, for checking a stored count before any loop or
    // allocation; a source that cannot tell answers the largest size.
    virtual std::size_t Remaining() const { return SIZE_MAX; }
};

// Each operator returns the archive, so a caller who chains them does not see the bool of a single
// write and has good() to ask afterwards. The argument type picks the overload: a string literal
// would convert to bool before std::string, and a std::size_t is ambiguous, so cast or construct
// the stored type explicitly.
archive_out& operator<<(archive_out& a, bool value);
archive_out& operator<<(archive_out& a, int32_t value);
archive_out& operator<<(archive_out& a, uint32_t value);
archive_out& operator<<(archive_out& a, uint8_t value);
archive_out& operator<<(archive_out& a, float value);
archive_out& operator<<(archive_out& a, double value);
archive_out& operator<<(archive_out& a, const std::string& value);

// The targets are non-const references, so a variable must have exactly the stored type; an enum
// or a 64-bit count has to be read into one of these types first and then converted.
archive_in& operator>>(archive_in& a, bool& value);
archive_in& operator>>(archive_in& a, int32_t& value);
archive_in& operator>>(archive_in& a, uint32_t& value);
archive_in& operator>>(archive_in& a, uint8_t& value);
archive_in& operator>>(archive_in& a, float& value);
archive_in& operator>>(archive_in& a, double& value);
archive_in& operator>>(archive_in& a, std::string& value);

class archive_buffer_out : public archive_out {
public:
    archive_buffer_out() = default;
    // Only memory is reserved; the buffer still starts empty and can grow past the capacity.
    explicit archive_buffer_out(std::size_t capacity) { buffer.reserve(capacity); }

    bool good() override { return true; }
    // The address is that of the by-value parameter, which dies with the call, so WriteBytes must
    // take the bytes before it returns.
    bool WriteByte(uint8_t value) override { return WriteBytes(1, &value); }
    bool WriteInt(int32_t value) override { return WriteBytes(4, &value); }
    bool WriteUnsigned(uint32_t value) override { return WriteBytes(4, &value); }
    bool WriteFloat(float value) override { return WriteBytes(4, &value); }
    bool WriteDouble(double value) override { return WriteBytes(8, &value); }
    bool WriteString(const std::string& value) override;
    bool WriteBytes(std::size_t n, const void* src) override;
    bool WriteCRC() override;

    const std::string& GetBuffer() const { return buffer; }
    uint32_t GetCRC() const { return crc; }

private:
    std::string buffer;
    uint32_t crc = 0;
};

class archive_buffer_in : public archive_in {
public:
    archive_buffer_in(const void* data, std::size_t length);
    explicit archive_buffer_in(std::string bytes);

    // True until a read has run past the end of the data.
    bool good() override { return !overrun; }
    bool ReadByte(uint8_t& value) override { return ReadBytes(1, &value); }
    // The four bytes land in the variable unswapped, so the stored order has to be the machine's
    // own.
    bool ReadInt(int32_t& value) override { return ReadBytes(4, &value); }
    bool ReadUnsigned(uint32_t& value) override { return ReadBytes(4, &value); }
    bool ReadFloat(float& value) override { return ReadBytes(4, &value); }
    bool ReadDouble(double& value) override { return ReadBytes(8, &value); }
    bool ReadString(std::string& value) override;
    bool ReadBytes(std::size_t n, void* dest) override;
    bool CheckCRC() override;

    // Relies on pos never passing the buffer's size, since the unsigned difference would otherwise
    // wrap to a huge value. With 20 bytes held and 12 read it gives 8, room for one double, so a
    // stored count of two doubles can be refused.
    std::size_t Remaining() const override { return buffer.size() - pos; }

private:
    // The reader owns its bytes, so the memory given to the constructor need not outlive it.
    std::string buffer;
    uint64_t pos = 0;
    uint32_t crc = 0;
    bool overrun = false;
};

} // namespace bv
