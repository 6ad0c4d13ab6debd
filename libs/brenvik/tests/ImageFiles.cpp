#include "ImageFiles.h"

#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

std::vector<unsigned char> GreyRamp(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<unsigned char>((x * 37 + y * 11) % 256);
    return rgb;
}

void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

} // namespace

std::string MakePngBytes(int width, int height)
{
    const auto rgb = GreyRamp(width, height);
    std::string out;
    stbi_write_png_to_func(Append, &out, width, height, 3, rgb.data(), width * 3);
    return out;
}

std::string MakeJpegBytes(int width, int height)
{
    const auto rgb = GreyRamp(width, height);
    std::string out;
    stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb.data(), 90);
    return out;
}

std::string MakeBmpBytes(int width, int height)
{
    const auto rgb = GreyRamp(width, height);
    std::string out;
    stbi_write_bmp_to_func(Append, &out, width, height, 3, rgb.data());
    return out;
}

std::string MakePngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string chunk = "IHDR";
    PutBigEndian(chunk, width);
    PutBigEndian(chunk, height);
    chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    PutBigEndian(out, 13);
    out += chunk;
    PutBigEndian(out, Crc32(chunk));
    return out;
}
