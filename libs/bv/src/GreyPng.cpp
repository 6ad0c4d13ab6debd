#include "GreyPng.h"

// The writer's functions stay private to this file, so no other user of the
// same header can clash with them.
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstddef>

namespace {

void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

bool EncodeGreyPngBottomUp(const std::vector<unsigned char>& bytes, int width, int height, std::string& png)
{
    png.clear();
    if (width <= 0 || height <= 0 || bytes.size() != std::size_t(width) * std::size_t(height))
        return false;
    // The writer's own flip switch is process-wide state; reversing the rows
    // here gives the same picture without it.
    std::vector<unsigned char> flipped(bytes.size());
    for (int row = 0; row < height; ++row) {
        const std::size_t from = std::size_t(row) * std::size_t(width);
        const std::size_t to = std::size_t(height - 1 - row) * std::size_t(width);
        std::copy(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + std::size_t(width)),
                  flipped.begin() + std::ptrdiff_t(to));
    }
    return stbi_write_png_to_func(Append, &png, width, height, 1, flipped.data(), width) != 0 && !png.empty();
}
