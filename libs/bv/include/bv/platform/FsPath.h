#pragma once
// The one way between a path held as wide text and the standard library's path
// type. The file system takes a name's UTF-8 bytes, whatever the C locale says;
// the standard library's own wide conversion goes through the C locale and, on
// Linux, throws for any letter beyond ASCII. Code that builds a
// std::filesystem::path from wide text, or reads one back as wide text, does it
// through these two functions.

#include <filesystem>
#include <string>

std::filesystem::path FsPath(const std::wstring& path);
// The path's bytes read as UTF-8.
std::wstring WidePath(const std::filesystem::path& path);
