#pragma once
// Whole-file reading and writing, and the all-ASCII test.

#include <string>

bool ReadFileToString(const std::string& utf8Path, std::string& out);
bool ReadFileToString(const std::wstring& path, std::string& out);
// Replaces the file only after the whole text is written; false on any error,
// and then the old file is unchanged.
bool WriteStringToFile(const std::wstring& path, const std::string& text);
// False for a file that cannot be read or holds a byte of 128 or more.
bool IsAsciiFile(const wchar_t* path);
