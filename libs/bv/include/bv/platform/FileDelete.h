#pragma once
// Deleting a file; never a folder.

#include <string>

bool RemoveFile(const wchar_t* path);
bool DeleteFileUtf8(const std::wstring& path);
