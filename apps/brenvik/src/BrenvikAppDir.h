#pragma once

#include <string>

// The application folder of a program path: its folder, less a build folder's
// name at the end ("…/x/Debug/prog" gives "…/x/"), with a trailing "/"; the
// empty text for a path without a folder.
std::wstring AppDirFromExecutable(const std::wstring& programPath);
