#include "brenvik/ImageDecode.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

// The decoder stays private to this file, so no other user of the same header
// can clash with it.
#define STBI_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "camlib/Translate.h"

ImageCheck CheckImageSize(long long width, long long height)
{
    if (width < kMinImageSide || height < kMinImageSide)
        return ImageCheck::TooSmall;
    // Each side is checked first so that the product cannot overflow.
    if (width > kMaxImagePixels || height > kMaxImagePixels || width * height > kMaxImagePixels)
        return ImageCheck::TooLarge;
    return ImageCheck::Ok;
}

namespace {

bool StartsWith(const unsigned char* data, std::size_t size, const char* magic, std::size_t length)
{
    return size >= length && std::memcmp(data, magic, length) == 0;
}

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The decoder refuses some headers it does know (a picture past its own limits,
// for one). Such a file must not go on to another decoder as an unknown format,
// which would decode it without a size check.
ImageCheck RefusedKnownHeader(const unsigned char* data, std::size_t size)
{
    if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        // The IHDR chunk comes first and holds width and height.
        if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
            const ImageCheck check = CheckImageSize(BigEndian32(data + 16), BigEndian32(data + 20));
            if (check != ImageCheck::Ok)
                return check;
        }
        return ImageCheck::Broken;
    }
    if (StartsWith(data, size, "\xff\xd8", 2) || StartsWith(data, size, "BM", 2) ||
        StartsWith(data, size, "GIF8", 4))
        return ImageCheck::Broken;
    return ImageCheck::Unknown;
}

} // namespace

ImageCheck ReadImageHeader(const unsigned char* data, std::size_t size, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!data || size == 0)
        return ImageCheck::Unknown;
    if (size > static_cast<std::size_t>(INT_MAX))
        return ImageCheck::TooLarge;
    // Some tables break the decoder's header reading itself.
    const ImageCheck bytes = CheckImageBytes(data, size);
    if (bytes == ImageCheck::Broken)
        return bytes;
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
        return RefusedKnownHeader(data, size);
    width = w;
    height = h;
    const ImageCheck check = CheckImageSize(w, h);
    return check == ImageCheck::Ok && bytes == ImageCheck::Short ? bytes : check;
}

ImageCheck DecodeImage(const unsigned char* data, std::size_t size, ReliefImage& image)
{
    int width = 0;
    int height = 0;
    const ImageCheck header = ReadImageHeader(data, size, width, height);
    if (header != ImageCheck::Ok)
        return header;
    int w = 0;
    int h = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3), stbi_image_free);
    // The decoder must agree with the header it was checked by.
    if (!pixels || w != width || h != height)
        return ImageCheck::Broken;
    image = ReliefImage(w, h, pixels.get());
    return ImageCheck::Ok;
}

std::wstring ImageCheckMessage(ImageCheck check, const std::wstring& fileName)
{
    switch (check) {
    case ImageCheck::Ok:
        return {};
    case ImageCheck::TooSmall:
        return bv::Translate("The image must be at least 2 pixels wide and 2 pixels high:") + L" " + fileName;
    case ImageCheck::TooLarge:
        return bv::Translate("The image has too many pixels to be made into a relief:") + L" " + fileName;
    case ImageCheck::Short:
        return bv::Translate("The image file holds fewer pixels than its header claims:") + L" " + fileName;
    case ImageCheck::Unknown:
    case ImageCheck::Broken:
        break;
    }
    return bv::Translate("File could not be oppened") + L" " + fileName;
}
