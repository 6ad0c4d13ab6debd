#include "bv/PngEncode.h"

// The encoder's functions stay private to this file, so no other user of the
// same header can clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstddef>

namespace {

void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png)
{
    png.clear();
    if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 3))
        return false;
    return stbi_write_png_to_func(Append, &png, width, height, channels, pixels, width * channels) != 0 &&
           !png.empty();
}
