#include "bv/platform/FileDelete.h"

#include <unistd.h>

#include "bv/str.h"

// unlink, not remove: remove would also delete an empty folder.
bool RemoveFile(const wchar_t* path) { return path && ::unlink(WStringToString(path).c_str()) == 0; }

bool DeleteFileUtf8(const std::wstring& path) { return ::unlink(WStringToString(path).c_str()) == 0; }
