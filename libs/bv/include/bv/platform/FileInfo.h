#pragma once
// Existence and modification time of a file.

#include <cstdint>
#include <string>

// True for anything that exists at the path, folders included.
bool FileExists(const wchar_t* path);

// The last-write time in seconds, counted from 89 days before 1970-01-01 (the
// epoch of older saved values); 0 when the file cannot be read or the time lies
// outside that 32-bit range.
std::uint32_t GetFileModTime(const wchar_t* path);
std::uint32_t GetFileModTime(std::wstring path);
