/*
 * Moves typed values to and from bytes through two abstract bases, one for reading and one for
 * writing. A derived class supplies good and the raw read or write, and inherits the typed calls,
 * which are not virtual. Those calls take no offset or field name, so values have to be read back
 * in the order they were written. The in-memory forms hold their own bytes, the reader with a
 * position and the writer with a closed flag.
 */
#pragma once
// Abstract little-endian byte sources and sinks with typed operations and named
// 32-bit tags, and their in-memory forms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bv {

// The tag of a section name: the CRC-32 of its characters.
uint32_t BinaryTag(const char* name);

class binary_file_reader {
public:
    virtual ~binary_file_reader() = default;
    // Does nothing by default, so a source that holds a resource has to override it.
    virtual void close() {}
    virtual bool good() = 0;
    // Copies up to n bytes and returns how many were copied.
    virtual std::size_t read(std::size_t n, void* dest) = 0;

    bool ReadBytes(std::size_t n, void* dest);
    bool ReadArray(int count, int32_t* dest);
    bool ReadArray(int count, uint32_t* dest);
    bool ReadArray(int count, float* dest);
    bool ReadArray(int count, double* dest);
    bool ReadArray(int count, unsigned char* dest);
    bool ReadBool(bool& value);
    bool ReadInt32(int32_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadString(std::string& value);
    bool CheckTag(uint32_t expected);
    bool CheckTag(const char* name);
};

class binary_file_writer {
public:
    virtual ~binary_file_writer() = default;
    virtual void close() {}
    virtual bool good() = 0;
    // Takes n bytes and returns how many were taken.
    virtual std::size_t write(std::size_t n, const void* src) = 0;

    bool WriteBytes(std::size_t n, const void* src);
    bool WriteArray(int count, const int32_t* src);
    bool WriteArray(int count, const uint32_t* src);
    bool WriteArray(int count, const float* src);
    bool WriteArray(int count, const double* src);
    bool WriteArray(int count, const unsigned char* src);
    bool WriteBool(bool value);
    bool WriteInt32(int32_t value);
    bool WriteUInt32(uint32_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool WriteUInt16(uint16_t value);
    bool WriteString(const std::string& value);
    bool WriteTag(uint32_t tag);
    bool WriteTag(const char* name);
};

class binary_file_reader_string : public binary_file_reader {
public:
    explicit binary_file_reader_string(std::vector<unsigned char> bytes);
    explicit binary_file_reader_string(const std::string& bytes);

    // Rewinds instead of releasing: the bytes stay, so the same data can be read again from the
    // start.
    void close() override { pos = 0; }
    // Tells whether a byte is left, not whether a whole value is: with 4 bytes it is true at pos 3
    // and false at pos 4. An empty source is false from the start.
    bool good() override { return pos < data.size(); }
    std::size_t read(std::size_t n, void* dest) override;

private:
    std::vector<unsigned char> data;
    std::size_t pos = 0;
};

class binary_file_writer_string : public binary_file_writer {
public:
    binary_file_writer_string() = default;

    // One-way, as nothing here clears the flag; the text stays available through GetString.
    void close() override { closed = true; }
    bool good() override { return !closed; }
    std::size_t write(std::size_t n, const void* src) override;
    // A reference to the writer's own buffer, so copy it if it must outlive the writer.
    const std::string& GetString() const { return data; }

private:
    std::string data;
    bool closed = false;
};

} // namespace bv
