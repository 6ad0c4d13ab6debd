#include "ImageFileLoad.h"

#include <filesystem>
#include <vector>

#include "ToolkitImageLoad.h"
#include "brenvik/ImageDecode.h"
#include "bv/platform/FsPath.h"

namespace {

// The toolkit's loaders, for the formats our decoder does not know.
ImageCheck DecodeWithToolkit(const std::vector<unsigned char>& bytes, ReliefImage& image)
{
    wxImage loaded;
    ImageCheck check = LoadToolkitImage(bytes, loaded);
    if (check == ImageCheck::Ok)
        check = CheckImageSize(loaded.GetWidth(), loaded.GetHeight());
    if (check == ImageCheck::Ok)
        image = ReliefImage(loaded.GetWidth(), loaded.GetHeight(), loaded.GetData());
    return check;
}

} // namespace

bool LoadImageFile(const std::wstring& path, ReliefImage& image, std::wstring& message)
{
    return LoadImageFile(FsPath(path), image, message);
}

bool LoadImageFile(const std::filesystem::path& path, ReliefImage& image, std::wstring& message)
{
    const std::wstring name = WidePath(path.filename());
    std::vector<unsigned char> bytes;
    ImageCheck check = ImageCheck::Broken;
    if (ReadImageFileBytes(path, kMaxImageFileBytes, bytes)) {
        check = DecodeImage(bytes.data(), bytes.size(), image);
        // What our decoder does not read goes to the toolkit's loaders, which
        // like ours get only a file that holds its picture, however large.
        if (check == ImageCheck::Unknown)
            check = DecodeWithToolkit(bytes, image);
        // Neither decoder turns a picture wholly as its orientation says
        // (every phone photo carries one): turned here, once, for both.
        if (check == ImageCheck::Ok)
            image = OrientDecodedImage(image, bytes.data(), bytes.size());
    }
    if (check == ImageCheck::Ok)
        return true;
    image = ReliefImage();
    message = ImageCheckMessage(check, name);
    return false;
}
