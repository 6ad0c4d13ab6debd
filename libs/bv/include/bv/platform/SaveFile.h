#pragma once
// Saving a whole file safely: the bytes go to a temporary file in the same folder,
// which replaces the target only once it is completely written and closed. A
// failed save leaves the old file as it was.

#include <cstddef>
#include <string>

bool SaveFileReplacing(const std::string& utf8Path, const char* data, std::size_t size);
