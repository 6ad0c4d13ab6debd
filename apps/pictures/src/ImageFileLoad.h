#pragma once
// Reads an image file into the RGB picture a relief is made from. The size in
// the file's header is checked before any pixel is decoded; formats and kinds
// our own decoder does not read go to the toolkit's loaders, behind the same
// checks. The toolkit's own log is kept quiet: the caller shows the one
// message.

#include <cstdint>
#include <filesystem>
#include <string>

#include "brenvik/ReliefImage.h"

// Files larger than this are not read at all.
constexpr std::uintmax_t kMaxImageFileBytes = 1024ull * 1024 * 1024;

// True with the picture; false with the message to show (naming the file).
// The path is opened by its bytes, UTF-8 or not.
bool LoadImageFile(const std::filesystem::path& path, ReliefImage& image, std::wstring& message);
bool LoadImageFile(const std::wstring& path, ReliefImage& image, std::wstring& message);
