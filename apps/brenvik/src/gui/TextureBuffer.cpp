/*
 * Copies an image into a zero-filled buffer with power-of-two sides, turning it upside down on the
 * way. Sizes are checked before anything is allocated, and a refused image gives back the
 * untouched, empty buffer.
 */
#include "gui/TextureBuffer.h"

#include <wx/image.h>

int TextureSide(int n)
{
    // 100 gives 128 and 64 stays 64. Doubling ends at 2^30, because one more step would overflow
    // an int.
    int side = 1;
    while (side < n && side <= (1 << 29))
        side <<= 1;
    return side;
}

TextureBuffer MakeTextureBuffer(const wxImage& image, int maxSide)
{
    TextureBuffer buffer;
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return buffer;
    const int w = image.GetWidth(), h = image.GetHeight();
    const int tw = TextureSide(w), th = TextureSide(h);
    if (tw > maxSide || th > maxSide)
        return buffer;
    buffer.imageWidth = w;
    buffer.imageHeight = h;
    buffer.textureWidth = tw;
    buffer.textureHeight = th;
    const bool alpha = image.HasAlpha();
    buffer.channels = alpha ? 4 : 3;
    const size_t channels = static_cast<size_t>(buffer.channels);
    buffer.texels.assign(static_cast<size_t>(tw) * static_cast<size_t>(th) * channels, 0);
    const unsigned char* rgb = image.GetData();
    const unsigned char* a = alpha ? image.GetAlpha() : nullptr;
    for (int k = 0; k < h; ++k) {
        // OpenGL's first row is the bottom one.
        const size_t from = static_cast<size_t>(h - 1 - k) * static_cast<size_t>(w);
        // Rows lie tw texels apart here but w pixels apart in the image. With h = 3, row 0 is
        // filled from image row 2. Alpha comes from a plane of its own with one byte per pixel, so
        // its index is not multiplied by 3.
        std::uint8_t* row = buffer.texels.data() + static_cast<size_t>(k) * static_cast<size_t>(tw) * channels;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* texel = row + static_cast<size_t>(x) * channels;
            const unsigned char* pixel = rgb + (from + static_cast<size_t>(x)) * 3;
            texel[0] = pixel[0];
            texel[1] = pixel[1];
            texel[2] = pixel[2];
            if (a)
                texel[3] = a[from + static_cast<size_t>(x)];
        }
    }
    return buffer;
}
