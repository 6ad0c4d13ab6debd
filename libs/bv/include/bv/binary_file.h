#pragma once
// A little-endian binary file, or a byte string in memory, with typed reads and
// writes, a running CRC-32 of the bytes that pass, and a CRC trailer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bv {

class binary_file {
public:
    binary_file() = default;
    binary_file(const binary_file&) = delete;
    binary_file& operator=(const binary_file&) = delete;
    virtual ~binary_file();

    bool Open(const std::wstring& path, bool write);
    bool Open(const std::string& utf8Path, bool write);
    // Memory mode for reading these bytes.
    void OpenString(std::string bytes);
    // Memory mode for writing; the buffer and the CRC are kept.
    void OpenMemoryWrite(int capacity);
    std::string& GetBuffer() { return buffer; }
    void Close();
    bool IsOpen() const { return inMemory || file != nullptr; }

    bool Read(std::size_t n, void* dest);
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
    bool ReadString(std::string& value);
    // Stored as UTF-16 code units; pairs are joined into one character.
    bool ReadWString(std::wstring& value);
    bool CheckCRC();

    bool Write(std::size_t n, const void* src);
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
    bool WriteString(const std::string& value);
    bool WriteWString(const std::wstring& value);
    bool WriteCRC();

    uint32_t GetCRC() const { return crc; }

private:
    void Reset(bool write);
    bool ReadElements(int count, std::size_t size, void* dest);
    bool WriteElements(int count, std::size_t size, const void* src);
    // Reads up to n bytes and appends them; false when fewer arrived.
    bool AppendBytes(std::size_t n, std::string& out);

    bool writing = false;
    std::FILE* file = nullptr;
    std::string buffer;
    std::size_t pos = 0;
    bool inMemory = false;
    uint32_t crc = 0;
};

} // namespace bv
