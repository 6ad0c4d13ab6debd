#pragma once
// The picture a relief was made from: 8-bit RGB pixels, rows from the top of the
// picture down, no padding. Copies share the pixels until one of them is
// written, so a relief, its clones and the job file can hold the same picture
// cheaply. Decoding image files is the application's business; this type only
// holds the pixels it hands over.

#include <cstddef>
#include <memory>
#include <vector>

class ReliefImage {
public:
    // No picture at all (IsOk false).
    ReliefImage() = default;
    // A black picture; a side of 0 or less gives no picture.
    ReliefImage(int width, int height);
    // Its own copy of the first width x height x 3 bytes of rgb.
    ReliefImage(int width, int height, const unsigned char* rgb);
    // Takes rgb as its pixels when it holds exactly width x height x 3 bytes;
    // otherwise no picture.
    ReliefImage(int width, int height, std::vector<unsigned char>&& rgb);

    bool IsOk() const { return pixels != nullptr; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    std::size_t GetByteCount() const { return pixels ? pixels->size() : 0; }
    // Null without a picture.
    const unsigned char* GetData() const { return pixels ? pixels->data() : nullptr; }

    // Pixel access; x and y must lie in the picture.
    unsigned char GetRed(int x, int y) const { return (*pixels)[Offset(x, y)]; }
    unsigned char GetGreen(int x, int y) const { return (*pixels)[Offset(x, y) + 1]; }
    unsigned char GetBlue(int x, int y) const { return (*pixels)[Offset(x, y) + 2]; }
    void SetRGB(int x, int y, unsigned char r, unsigned char g, unsigned char b);

    // A copy with pixels of its own.
    ReliefImage Copy() const;
    // Whether the two share one pixel buffer.
    bool SharesPixelsWith(const ReliefImage& other) const { return pixels && pixels == other.pixels; }

private:
    std::size_t Offset(int x, int y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }

    std::shared_ptr<std::vector<unsigned char>> pixels;
    int width = 0;
    int height = 0;
};
