#include "brenvik/ImageDecode.h"

#include <climits>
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

ImageCheck ReadImageHeader(const unsigned char* data, std::size_t size, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return ImageCheck::Unknown;
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
        return ImageCheck::Unknown;
    width = w;
    height = h;
    return CheckImageSize(w, h);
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
    case ImageCheck::Unknown:
    case ImageCheck::Broken:
        break;
    }
    return bv::Translate("File could not be oppened") + L" " + fileName;
}
