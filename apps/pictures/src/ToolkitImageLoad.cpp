/*
 * Turns a picture file into a wxImage in two steps: the file is read whole into memory, then that
 * buffer is checked and decoded. The decoder thus sees exactly the bytes that were checked, even
 * if the file changes meanwhile.
 */
#include "ToolkitImageLoad.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include <wx/log.h>
#include <wx/mstream.h>

#include "XpmText.h"
#include "bv/platform/FsPath.h"

bool ReadImageFileBytes(const wxString& path, std::uintmax_t limit, std::vector<unsigned char>& bytes)
{
    return ReadImageFileBytes(FsPath(path.ToStdWstring()), limit, bytes);
}

bool ReadImageFileBytes(const std::filesystem::path& file, std::uintmax_t limit, std::vector<unsigned char>& bytes)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Tested before the resize, so an oversized file costs no memory; one of exactly `limit` bytes
    // is still read.
    if (error || size > limit)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // Falls short if the file shrank after it was measured; `bytes` is already resized by then, so
    // use it only on true. An empty file succeeds.
    return in.gcount() == static_cast<std::streamsize>(size);
}

ImageCheck LoadToolkitImage(const std::vector<unsigned char>& bytes, wxImage& image)
{
    ImageCheck check = CheckImageBytes(bytes.data(), bytes.size());
    // A format the gate does not know has no header to check.
    if (check == ImageCheck::Unknown)
        check = ImageCheck::Broken;
    if (check != ImageCheck::Ok)
        return check;
    // Silences wx logging until this function returns.
    wxLogNull quiet;
    wxImage loaded;
    if (IsXpmText(bytes.data(), bytes.size())) {
        loaded = ReadXpmText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        if (!loaded.LoadFile(stream, wxBITMAP_TYPE_ANY))
            loaded = wxImage();
    }
    if (!loaded.IsOk())
        return ImageCheck::Broken;
    image = loaded;
    return ImageCheck::Ok;
}

wxImage LoadCheckedImageFile(const wxString& path)
{
    std::vector<unsigned char> bytes;
    wxImage image;
    // The check's result can be dropped: `image` stays invalid unless it was Ok.
    if (ReadImageFileBytes(path, kMaxUncheckedImageFileBytes, bytes))
        LoadToolkitImage(bytes, image);
    return image;
}
