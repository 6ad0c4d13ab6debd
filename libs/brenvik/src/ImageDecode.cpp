#include "brenvik/ImageDecode.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The decoder stays private to this file, so no other user of the same header
// can clash with it.
#define STBI_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "brenvik/ReliefModel.h"
#include "camlib/Translate.h"

static_assert(kMaxImagePixels >= bvReliefModel::kMaxCells);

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
    double judged = 0;
    const ImageCheck bytes = CheckImageBytes(data, size, judged);
    if (bytes == ImageCheck::Broken || bytes == ImageCheck::TooLarge)
        return bytes;
    int w = 0;
    int h = 0;
    int channels = 0;
    // A format the gate sized that this decoder does not read (a run-length
    // bitmap, an arithmetic-coded JPEG, an icon) goes on to the toolkit,
    // which the same gate guards.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
        return bytes == ImageCheck::Ok ? ImageCheck::Unknown : bytes;
    // A top-down bitmap gives its height below zero; the decoder reads it
    // the right way up.
    h = h < 0 && h != INT_MIN ? -h : h;
    width = w;
    height = h;
    const ImageCheck check = CheckImageSize(w, h);
    if (check != ImageCheck::Ok)
        return check;
    // The decoder read a header the gate did not, or read it as a larger
    // picture than the gate judged: its bytes were never checked.
    if (bytes == ImageCheck::Unknown || double(w) * double(h) > judged)
        return ImageCheck::Broken;
    return bytes;
}

namespace {

using Pixels = std::unique_ptr<void, void (*)(void*)>;

// Each sample of a picture of 1 to 4 channels (grey, grey and alpha, RGB,
// RGBA) into 8-bit RGB; alpha is dropped.
template <typename Sample>
std::vector<unsigned char> ToRgb(const Sample* samples, std::size_t pixels, int channels)
{
    constexpr int shift = (sizeof(Sample) - 1) * 8;
    std::vector<unsigned char> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        const Sample* p = samples + i * static_cast<std::size_t>(channels);
        const bool grey = channels < 3;
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<unsigned char>(p[grey ? 0 : c] >> shift);
    }
    return rgb;
}

// A PNG may hold IDAT chunks of no bytes; the decoder copies each chunk into a
// buffer it has not yet allocated for an empty one. Such chunks add nothing to
// the picture, so the decoder is handed the file without them, their check
// bytes and all, or as much of those as the file holds.
std::vector<unsigned char> WithoutEmptyPngData(const unsigned char* data, std::size_t size)
{
    std::vector<unsigned char> kept;
    if (!StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
        return kept;
    const auto empty = [&](std::size_t at) {
        return BigEndian32(data + at) == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0;
    };
    // A chunk is its length, type, data and check; one cut short ends the file.
    const auto next = [&](std::size_t at) {
        const std::size_t length = BigEndian32(data + at);
        return size - at >= 12 && length <= size - at - 12 ? at + 12 + length : size;
    };
    bool found = false;
    for (std::size_t at = 8; at + 8 <= size && !found; at = next(at))
        found = empty(at);
    if (!found)
        return kept;
    kept.assign(data, data + 8);
    std::size_t at = 8;
    for (; at + 8 <= size; at = next(at)) {
        const std::size_t end = next(at);
        if (!empty(at))
            kept.insert(kept.end(), data + at, data + end);
        if (end == size)
            return kept;
    }
    kept.insert(kept.end(), data + at, data + size);
    return kept;
}

std::uint32_t BigEndian16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }

// A PSD's channels past red, green and blue (alpha and the rest) are left out:
// the relief takes no alpha, and the decoder's "white matte" removal divides
// translucent colours by their alpha into values below zero, which it then
// stores as bytes (undefined, and wrong colours in practice). The header then
// counts three channels and, when the planes are run-length coded, the table
// of row lengths loses the rows of the channels left out; the planes follow
// one another, so the decoder reads the first three as they are. The sections
// before the planes are walked as the decoder walks them. Empty when the file
// is not a PSD of more than three channels.
std::vector<unsigned char> PsdWithoutExtraChannels(const unsigned char* data, std::size_t size)
{
    std::vector<unsigned char> kept;
    if (!StartsWith(data, size, "8BPS", 4) || size < 26 || BigEndian16(data + 12) <= 3)
        return kept;
    const std::size_t channels = BigEndian16(data + 12), height = BigEndian32(data + 14);
    kept.assign(data, data + size);
    kept[12] = 0;
    kept[13] = 3;
    std::size_t at = 26;
    for (int section = 0; section < 3 && at < size; ++section) {
        const std::uint32_t length = size - at >= 4 ? BigEndian32(data + at) : 0;
        at += 4;
        // A length past 2^31 is negative to the decoder, which then ends the file.
        at = length > 0x7fffffffu ? size : at + std::min<std::size_t>(length, size - std::min(at, size));
    }
    if (at + 2 > size || BigEndian16(data + at) != 1)
        return kept;
    const std::size_t table = at + 2;
    const std::size_t from = std::min(size, table + 3 * height * 2);
    const std::size_t to = std::min(size, table + channels * height * 2);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(from), kept.begin() + static_cast<std::ptrdiff_t>(to));
    return kept;
}

std::uint32_t LittleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The decoder sizes a bitmap's palette (1 to 8 bits a pixel) from the bytes
// between its header and its pixels, and a pixel whose index lies past the
// colours it read takes whatever its own table held there before: pixels that
// differ from one reading to the next. Of an OS/2 bitmap (12-byte header) it
// counts that room as if the header were 24 bytes, four colours short. It is
// handed the file with as many black colours put before the pixels (the
// offset moved past them) as make its count every index the depth can hold,
// as the bitmap readers give such a pixel black; a palette already as long is
// kept as it is, and so is a file of no colours. Empty when the file is no
// such bitmap or needs nothing.
std::vector<unsigned char> BitmapWithWholePalette(const unsigned char* data, std::size_t size)
{
    std::vector<unsigned char> kept;
    if (!StartsWith(data, size, "BM", 2) || size < 30)
        return kept;
    const std::uint32_t header = LittleEndian32(data + 14), offset = LittleEndian32(data + 10);
    const bool os2 = header == 12;
    if (!os2 && (header < 40 || header > 124 || size < 34 || LittleEndian32(data + 30) != 0))
        return kept;
    const unsigned bits = os2 ? data[24] | (unsigned(data[25]) << 8) : data[28] | (unsigned(data[29]) << 8);
    if (bits != 1 && bits != 4 && bits != 8)
        return kept;
    const std::uint32_t tableAt = 14 + header, entry = os2 ? 3 : 4;
    // Where the decoder begins counting colours, and how many the file holds.
    const std::uint32_t countFrom = os2 ? 38 : tableAt;
    if (offset < tableAt || offset > size)
        return kept;
    const std::uint32_t held = (offset - tableAt) / entry;
    // A bitmap of no colours at all is no palette of the decoder's to fill.
    if (held == 0)
        return kept;
    const std::uint32_t colours = std::min<std::uint32_t>(256, std::max<std::uint32_t>(held, 1u << bits));
    const std::uint32_t wanted = countFrom + entry * colours;
    if (wanted <= offset)
        return kept;
    kept.assign(data, data + offset);
    kept.insert(kept.end(), wanted - offset, 0);
    kept.insert(kept.end(), data + offset, data + size);
    for (int i = 0; i < 4; ++i)
        kept[10 + i] = static_cast<unsigned char>(wanted >> (8 * i));
    return kept;
}

// The decoder reads the pixels of 16 to 32 bits right after the header (and
// its colour masks) and refuses a file that places them later, past a colour
// table (allowed, and meaningless at that depth) or a gap: it is handed the
// file without the bytes between, the offset moved to where they began.
// Empty when the file is no such bitmap.
std::vector<unsigned char> BitmapWithPixelsAfterItsHeader(const unsigned char* data, std::size_t size)
{
    std::vector<unsigned char> kept;
    if (!StartsWith(data, size, "BM", 2) || size < 54)
        return kept;
    const std::uint32_t header = LittleEndian32(data + 14), offset = LittleEndian32(data + 10);
    const unsigned bits = data[28] | (unsigned(data[29]) << 8);
    const std::uint32_t compression = LittleEndian32(data + 30);
    if (header < 40 || header > 124 || bits < 16)
        return kept;
    // Masks follow the smallest of these headers when the pixels are bit fields.
    const std::uint32_t start = 14 + header + (header == 40 && compression == 3 ? 12 : 0);
    if (offset <= start || offset > size)
        return kept;
    kept.assign(data, data + start);
    kept.insert(kept.end(), data + offset, data + size);
    for (int i = 0; i < 4; ++i)
        kept[10 + i] = static_cast<unsigned char>(start >> (8 * i));
    return kept;
}

} // namespace

ImageCheck DecodeImage(const unsigned char* data, std::size_t size, ReliefImage& image)
{
    int width = 0;
    int height = 0;
    const ImageCheck header = ReadImageHeader(data, size, width, height);
    if (header != ImageCheck::Ok)
        return header;
    std::vector<unsigned char> trimmed = WithoutEmptyPngData(data, size);
    if (trimmed.empty())
        trimmed = PsdWithoutExtraChannels(data, size);
    if (trimmed.empty())
        trimmed = BitmapWithWholePalette(data, size);
    if (trimmed.empty())
        trimmed = BitmapWithPixelsAfterItsHeader(data, size);
    if (!trimmed.empty()) {
        data = trimmed.data();
        size = trimmed.size();
    }
    // The picture is taken in its own channels and depth: the decoder's own
    // conversions do not all size their buffers for 16-bit samples. A PIC is
    // taken in the four channels its reader works in: when the reader gives
    // up on a picture it still converts the picture it no longer has to any
    // other count.
    const int length = static_cast<int>(size);
    const bool deep = stbi_is_16_bit_from_memory(data, length) != 0;
    const int wanted = StartsWith(data, size, "\x53\x80\xf6\x34", 4) ? 4 : 0;
    int w = 0;
    int h = 0;
    int channels = 0;
    Pixels pixels(deep ? static_cast<void*>(stbi_load_16_from_memory(data, length, &w, &h, &channels, wanted))
                       : static_cast<void*>(stbi_load_from_memory(data, length, &w, &h, &channels, wanted)),
                  stbi_image_free);
    if (wanted != 0)
        channels = wanted;
    // This decoder refuses bitmaps that place their pixels past a gap or
    // after a colour table they do not index (16 to 32 bits a pixel), both
    // allowed: the toolkit's reader, behind the same gate, reads them.
    if (!pixels && StartsWith(data, size, "BM", 2))
        return ImageCheck::Unknown;
    // The decoder must agree with the header it was checked by.
    if (!pixels || w != width || h != height || channels < 1 || channels > 4)
        return ImageCheck::Broken;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The PNM reader hands its 16-bit samples on in the file's byte order,
    // most significant byte first, where the other readers give native ones.
    if (deep && data[0] == 'P') {
        auto* samples = static_cast<std::uint16_t*>(pixels.get());
        for (std::size_t i = 0; i < count * static_cast<std::size_t>(channels); ++i) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(samples + i);
            samples[i] = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
        }
    }
    const std::vector<unsigned char> rgb =
        deep ? ToRgb(static_cast<const std::uint16_t*>(pixels.get()), count, channels)
             : ToRgb(static_cast<const unsigned char*>(pixels.get()), count, channels);
    pixels.reset();
    image = ReliefImage(w, h, rgb.data());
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
    case ImageCheck::TooCostly:
        return bv::Translate("The image file would take too long to read:") + L" " + fileName;
    case ImageCheck::Unknown:
    case ImageCheck::Broken:
        break;
    }
    return bv::Translate("File could not be opened") + L" " + fileName;
}
