#include "GreyPng.h"

#include "bv/PngEncode.h"

#include <algorithm>
#include <cstddef>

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
    return EncodePng(flipped.data(), width, height, 1, png);
}
