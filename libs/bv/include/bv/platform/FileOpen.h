#pragma once
// Opening a file by a wide or a UTF-8 path. On Linux text and binary modes are
// the same: readers must accept "\r\n" line ends.

#include <cstdio>
#include <string>

std::FILE* FileOpen(const std::wstring& path, const char* mode);
std::FILE* FileOpen(const std::string& utf8Path, const char* mode);
