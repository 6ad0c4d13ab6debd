/*
 * Opens files through fopen with a UTF-8 path; wide paths are converted first.
 */
#include "bv/platform/FileOpen.h"

#include "bv/str.h"

std::FILE* FileOpen(const std::wstring& path, const char* mode) { return std::fopen(ToUtf8(path).c_str(), mode); }

std::FILE* FileOpen(const std::string& utf8Path, const char* mode) { return std::fopen(utf8Path.c_str(), mode); }
