#include "bv/platform/FsPath.h"

#include "bv/str.h"

// On Linux a narrow path is taken byte for byte, so UTF-8 text reaches the
// file system unchanged.
std::filesystem::path FsPath(const std::wstring& path) { return std::filesystem::path(ToUtf8(path)); }

std::wstring WidePath(const std::filesystem::path& path) { return ToWide(path.string()); }
