#pragma once
// Picture files read through the toolkit's loaders. A loader decodes the whole
// picture its header claims, however few bytes describe it, so every file goes
// through the byte gate first: a format the gate does not know, a header that
// claims more than the file's bytes could hold, or a picture too costly to
// decode is refused before the toolkit sees it. The toolkit's own log is kept
// quiet: callers report the refusal their own way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "brenvik/ImageDecode.h"

// The program's own pictures (tools, dialogs, textures) are small: a larger
// file is not read.
constexpr std::uintmax_t kMaxUncheckedImageFileBytes = 16ull * 1024 * 1024;

// The bytes of the file at `path`, at most `limit` of them; false when it
// cannot be read whole or is larger.
bool ReadImageFileBytes(const std::filesystem::path& path, std::uintmax_t limit, std::vector<unsigned char>& bytes);
bool ReadImageFileBytes(const wxString& path, std::uintmax_t limit, std::vector<unsigned char>& bytes);
// The picture in `bytes` through the toolkit; `image` is set only on Ok.
ImageCheck LoadToolkitImage(const std::vector<unsigned char>& bytes, wxImage& image);
// A picture file the program shows (tool and dialog pictures): the same
// checks; an invalid image when the file is missing or refused.
wxImage LoadCheckedImageFile(const wxString& path);
