/*
 * Keeps a picture as three bytes per pixel in a buffer that several holders may share: SetRGB
 * duplicates a shared buffer before writing, Copy does so at once.
 */
#include "brenvik/ReliefImage.h"

#include <algorithm>
#include <utility>

ReliefImage::ReliefImage(int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    width = w;
    height = h;
    // Widened before multiplying: 30000 x 30000 x 3 is 2.7 billion, past a 32-bit int.
    pixels = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
}

ReliefImage::ReliefImage(int w, int h, const unsigned char* rgb) : ReliefImage(w, h)
{
    // A non-null rgb must hold w * h * 3 bytes; null leaves the picture black.
    if (pixels && rgb)
        std::copy(rgb, rgb + pixels->size(), pixels->begin());
}

ReliefImage::ReliefImage(int w, int h, std::vector<unsigned char>&& rgb)
{
    // A 2 x 2 picture needs exactly 12 bytes; on a mismatch rgb is not moved from.
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)
        return;
    width = w;
    height = h;
    pixels = std::make_shared<std::vector<unsigned char>>(std::move(rgb));
}

void ReliefImage::SetRGB(int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    // Other holders keep the picture they had.
    if (pixels.use_count() > 1)
        pixels = std::make_shared<std::vector<unsigned char>>(*pixels);
    const std::size_t at = Offset(x, y);
    (*pixels)[at] = r;
    (*pixels)[at + 1] = g;
    (*pixels)[at + 2] = b;
}

ReliefImage ReliefImage::Copy() const
{
    ReliefImage copy;
    copy.width = width;
    copy.height = height;
    if (pixels)
        copy.pixels = std::make_shared<std::vector<unsigned char>>(*pixels);
    return copy;
}
