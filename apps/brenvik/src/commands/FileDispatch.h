#pragma once
// Which import command opens a file, by its extension (compared in lower case).

#include <string>

// The command name for the extension (without the point), or null.
const char* ImportCommandForExtension(std::wstring extension);

enum class DispatchResult { Queued, NoFile, NoExtension, UnknownType };

// Queues the import command for a regular file at the path with
// {"filename": path} (and "replace": true when asked); shows
// "No Extension - Cannot determine type" for a name without extension.
DispatchResult DispatchOpenFile(const std::wstring& path, bool replace);
