/*
 * Loads an image file within this process: the whole file is read into memory, our own decoder
 * tries it first, and the wxWidgets loaders get it just when that decoder answers Unknown. One
 * ImageCheck carries the result and starts as Broken, so an unreadable, oversized or short file
 * needs no case of its own. A failure empties the caller's image and sets a message.
 */
#include "ImageFileLoad.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "brenvik/ImageDecode.h"
#include "bv/platform/FsPath.h"

namespace {

bool ReadWholeFile(const std::filesystem::path& path, std::uintmax_t size, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // Catches a file that became shorter between the size query and the read.
    return in.gcount() == static_cast<std::streamsize>(size);
}

// The toolkit's loaders, for the formats our decoder does not know.
ImageCheck DecodeWithToolkit(const std::vector<unsigned char>& bytes, ReliefImage& image)
{
    // Silences wxWidgets' own log messages while in scope; the caller reports the failure through
    // its message.
    wxLogNull quiet;
    // The stream reads from bytes without copying them, so the vector must outlive it.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage loaded;
    if (!loaded.LoadFile(stream, wxBITMAP_TYPE_ANY) || !loaded.IsOk())
        return ImageCheck::Broken;
    const ImageCheck check = CheckImageSize(loaded.GetWidth(), loaded.GetHeight());
    if (check == ImageCheck::Ok)
        image = ReliefImage(loaded.GetWidth(), loaded.GetHeight(), loaded.GetData());
    return check;
}

} // namespace

bool LoadImageFile(const std::wstring& path, ReliefImage& image, std::wstring& message)
{
    const std::filesystem::path file = FsPath(path);
    const std::wstring name = WidePath(file.filename());
    std::error_code error;
    // This overload reports failure through error instead of throwing, and error is tested before
    // size is used.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::vector<unsigned char> bytes;
    ImageCheck check = ImageCheck::Broken;
    if (!error && size <= kMaxImageFileBytes && ReadWholeFile(file, size, bytes)) {
        check = DecodeImage(bytes.data(), bytes.size(), image);
        if (check == ImageCheck::Unknown && size <= kMaxUncheckedImageFileBytes) {
            // The toolkit's loaders, like ours, get only a file that holds its picture.
            check = CheckImageBytes(bytes.data(), bytes.size());
            if (check == ImageCheck::Ok)
                check = DecodeWithToolkit(bytes, image);
        }
    }
    if (check == ImageCheck::Ok)
        return true;
    // Drops whatever a failed decode may have left in the image.
    image = ReliefImage();
    message = ImageCheckMessage(check, name);
    return false;
}
