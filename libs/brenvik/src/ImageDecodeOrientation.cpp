// Which stored row is a picture's top: the Exif Orientation tag (0x0112) of a
// JPEG's Exif segment, a PNG's eXIf chunk or a TIFF's first directory. The
// one tag is read here; the bytes are outside input, and every offset and
// count is checked against the bytes before it is followed. The walk reads
// each segment or chunk header once, so it ends within the file's length.
#include "brenvik/ImageDecode.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

class ExifBytes {
public:
    ExifBytes(const unsigned char* data, std::size_t size) : data(data), size(size) {}

    // The orientation the TIFF structure of an Exif block gives in its first
    // directory, 1 when it gives none it may.
    int Orientation() const
    {
        if (size < 8)
            return 1;
        if (std::memcmp(data, "II", 2) == 0)
            little = true;
        else if (std::memcmp(data, "MM", 2) != 0)
            return 1;
        if (U16(2) != 42)
            return 1;
        const std::uint64_t directory = U32(4);
        if (directory > size || size - directory < 2)
            return 1;
        const std::uint64_t entries = U16(directory);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t at = directory + 2 + 12 * i;
            if (at > size || size - at < 12)
                return 1;
            // A SHORT (type 3) of one value, held in the entry itself.
            if (U16(at) == 0x0112) {
                const unsigned value = U16(at + 2) == 3 && U32(at + 4) == 1 ? U16(at + 8) : 0;
                return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
        }
        return 1;
    }

private:
    unsigned U16(std::uint64_t at) const
    {
        const unsigned a = data[at], b = data[at + 1];
        return little ? a | b << 8 : a << 8 | b;
    }
    std::uint64_t U32(std::uint64_t at) const
    {
        const std::uint64_t a = U16(at), b = U16(at + 2);
        return little ? a | b << 16 : a << 16 | b;
    }

    const unsigned char* data;
    std::size_t size;
    mutable bool little = false;
};

std::uint32_t BigEndianOf(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// The first Exif segment before the scan, as the viewers take it.
int JpegOrientation(const unsigned char* data, std::size_t size)
{
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return 1;
        const unsigned marker = data[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xda || marker == 0xd9)  // the scan or the end: no more headers
            return 1;
        const std::size_t length = BigEndianOf(data + at + 2, 2);
        if (length < 2 || length > size - at - 2)
            return 1;
        const unsigned char* body = data + at + 4;
        const std::size_t bodySize = length - 2;
        if (marker == 0xe1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
            return ExifBytes(body + 6, bodySize - 6).Orientation();
        at += 2 + length;
    }
    return 1;
}

// The eXIf chunk before the picture data; some writers keep the JPEG
// segment's "Exif" prefix in it.
int PngOrientation(const unsigned char* data, std::size_t size)
{
    std::size_t at = 8;
    while (at <= size && size - at >= 12) {
        const std::size_t length = BigEndianOf(data + at, 4);
        if (length > size - at - 12)
            return 1;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            if (length >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
                return ExifBytes(body + 6, length - 6).Orientation();
            return ExifBytes(body, length).Orientation();
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return 1;
        at += 12 + length;
    }
    return 1;
}

bool IsTiff(const unsigned char* data, std::size_t size)
{
    return size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0);
}

} // namespace

int ReadImageOrientation(const unsigned char* data, std::size_t size)
{
    if (!data)
        return 1;
    if (size >= 2 && data[0] == 0xff && data[1] == 0xd8)
        return JpegOrientation(data, size);
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngOrientation(data, size);
    // A TIFF is the structure an Exif block holds.
    if (IsTiff(data, size))
        return ExifBytes(data, size).Orientation();
    return 1;
}

ReliefImage OrientDecodedImage(const ReliefImage& image, const unsigned char* data, std::size_t size)
{
    const int orientation = ReadImageOrientation(data, size);
    if (!IsTiff(data, size))
        return OrientImage(image, orientation);
    if (orientation < 5)
        return image;
    // The flips are their own undoing: the stored picture back, then turned.
    return OrientImage(OrientImage(image, orientation - 4), orientation);
}

ReliefImage OrientImage(const ReliefImage& image, int orientation)
{
    if (!image.IsOk() || orientation < 2 || orientation > 8)
        return image;
    const int w = image.GetWidth(), h = image.GetHeight();
    const bool turned = orientation >= 5;
    const int outW = turned ? h : w, outH = turned ? w : h;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 3);
    const unsigned char* in = image.GetData();
    std::size_t out = 0;
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            // The stored pixel seen at (x, y).
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            const unsigned char* p = in + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + sx) * 3;
            rgb[out++] = p[0];
            rgb[out++] = p[1];
            rgb[out++] = p[2];
        }
    return ReliefImage(outW, outH, std::move(rgb));
}
