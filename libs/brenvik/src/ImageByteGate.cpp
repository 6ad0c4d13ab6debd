// The byte gate in front of every image decoder. A header is a promise about
// pixels that only the rest of the file can keep: decoders allocate the whole
// picture from the header, then fill what the data leaves out with zeros or
// with whatever the heap held. So each header is compared first with the most
// pixels the file's bytes could describe in that format, uncompressed formats
// by their exact byte count and compressed ones by the format's best possible
// compression at the picture's own depth (a blank 1-bit page packs far
// tighter than a photograph), and a header that claims more is refused before
// anything is allocated. Only the bytes that can hold pixel data count, never
// comments or other padding. Whatever the compression, a picture also costs
// its pixels to decode, so the header's pixel count is bounded too, and so is
// the work a format lets a file ask for beyond its pixels (progressive
// scans). Each header is read as its decoders read it: bytes they skip
// before it, and the zeros they read past a file's end.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "brenvik/ImageDecode.h"

namespace {

struct Bytes {
    const unsigned char* data;
    std::size_t size;

    bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    bool Starts(std::string_view magic, std::size_t at = 0) const
    {
        return Has(at, magic.size()) && std::memcmp(data + at, magic.data(), magic.size()) == 0;
    }
    unsigned U8(std::size_t at) const { return Has(at, 1) ? data[at] : 0; }
    std::uint32_t Le16(std::size_t at) const { return U8(at) | (U8(at + 1) << 8); }
    std::uint32_t Be16(std::size_t at) const { return (U8(at) << 8) | U8(at + 1); }
    std::uint32_t Le32(std::size_t at) const { return Le16(at) | (Le16(at + 2) << 16); }
    std::uint32_t Be32(std::size_t at) const { return (Be16(at) << 16) | Be16(at + 2); }
};

// What a format's header asks of the file: the least number of bytes that
// could hold its picture, or nothing to say (not this format).
struct Need {
    bool known = false;
    bool broken = false;  // a header or table no decoder may be handed
    double bytes = 0;
    // The picture's pixels as the header claims them: the decoders allocate
    // them whatever the compression.
    double pixels = 0;
    // The bytes that can hold pixel data: comments, tables and other chunks
    // cannot, so a file padded with them holds no more picture. Below zero:
    // the whole file.
    double available = -1;
    bool costly = false;  // more work than any real picture of its size asks
};

Need Bytes_(double bytes, double pixels, double available = -1)
{
    return {true, false, bytes, pixels, available};
}
Need Refused() { return {true, true, 0}; }

// What a file of `size` bytes holds against what its header asks.
ImageCheck Verdict(const Need& need, std::size_t size)
{
    if (need.broken)
        return ImageCheck::Broken;
    if (!(need.pixels <= double(kMaxImagePixels)))
        return ImageCheck::TooLarge;
    const double available = need.available < 0 ? double(size) : need.available;
    if (!(available >= need.bytes))
        return ImageCheck::Short;
    if (need.costly)
        return ImageCheck::TooCostly;
    return ImageCheck::Ok;
}

// The bytes from `start` to `end` (the file's end when past it), none when
// the start lies past the end.
double Between(const Bytes& b, double start, double end)
{
    return std::max(0.0, std::min(end, double(b.size)) - start);
}
double From(const Bytes& b, double start) { return Between(b, start, double(b.size)); }

// The bytes of the sub-blocks from `at` on (each a length byte, then that
// many bytes, ended by a length of zero), counted up to the file's end.
double SubBlockBytes(const Bytes& b, std::size_t& at)
{
    double total = 0;
    while (at < b.size) {
        const std::size_t length = b.data[at++];
        if (length == 0)
            break;
        total += double(std::min(length, b.size - at));
        at += std::min(length, b.size - at);
    }
    return total;
}

double Ceil(double a, double b) { return std::ceil(a / b); }
double Rows(double width, double bitsPerPixel) { return Ceil(width * bitsPerPixel, 8); }

// Deflate's longest match (258 bytes) in its shortest code (2 bits).
constexpr double kDeflateRatio = 258.0 * 8 / 2;
// An LZW code (at most 12 bits) stands for at most the table's 4096 entries.
// A GIF may keep using a full table, so that every code stands for as many.
constexpr double kLzwPixelsPerByte = 4096.0 * 8 / 12;
// A TIFF's LZW table is cleared when full: from a clear on, the i-th code
// stands for at most i bytes and takes at least 9 bits, so the 3838 codes of
// a table give at most 3839 / 2 bytes for each 9 bits.
constexpr double kTiffLzwRatio = (4096.0 - 258 + 1) / 2 * 8 / 9;

Need Png(const Bytes& b)
{
    if (!b.Starts("\x89PNG\r\n\x1a\n") || !b.Starts("IHDR", 12))
        return {};
    const double width = b.Be32(16), height = b.Be32(20);
    const unsigned depth = b.U8(24), colour = b.U8(25);
    static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int c = colour < 7 ? channels[colour] : 0;
    if (c == 0 || depth == 0)
        return {};
    // The decoder itself refuses IDAT data short of the picture.
    return Bytes_(height * (1 + Rows(width, double(c) * depth)) / kDeflateRatio, width * height);
}

// A progressive picture is decoded scan by scan, each scan a pass over every
// block of the components it names, however little data it holds. The finest
// real split gives each of a block's 64 coefficients a scan of its own; real
// encoders use a handful. Work past that many passes over each block (or a
// few million block visits for a small picture) is refused.
constexpr double kMaxScanPasses = 64;
constexpr double kFreeScanBlocks = 1 << 22;

// Walks the markers and the entropy-coded data between them: every Huffman
// table (progressive files carry them between scans too) must hold at most
// the 256 codes the decoder has room for, and the frame must have at least one
// bit for each 8 x 8 block of each component, the shortest a code can be.
// The decoder skips any run of fill bytes (0xff) before the start marker.
Need Jpeg(const Bytes& b)
{
    std::size_t at = 0;
    while (b.U8(at) == 0xff && b.U8(at + 1) == 0xff)
        ++at;
    if (b.U8(at) != 0xff || b.U8(at + 1) != 0xd8)
        return {};
    Need need = Bytes_(0, 0);
    // Only the entropy-coded data after each scan header holds the picture;
    // comments and other segments do not.
    need.available = 0;
    // Each component's blocks, by its id, as the last frame header gives them.
    double blocksOf[256] = {};
    double frameBlocks = 0, scanBlocks = 0;
    bool frame = false;
    at += 2;
    while (at + 1 < b.size) {
        if (b.data[at] != 0xff) {
            ++at;
            continue;
        }
        const unsigned marker = b.data[at + 1];
        if (marker == 0xff || marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += marker == 0xff ? 1 : 2;
            continue;
        }
        if (marker == 0xd9)
            break;
        if (!b.Has(at + 2, 2))
            return Refused();
        const std::size_t length = b.Be16(at + 2);
        if (length < 2 || !b.Has(at + 2, length))
            return Refused();
        const std::size_t body = at + 4, end = at + 2 + length;
        if (marker == 0xc4) {
            for (std::size_t p = body; p < end;) {
                if (p + 17 > end)
                    return Refused();
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i)
                    codes += b.data[p + i];
                if (codes > 256 || p + 17 + codes > end)
                    return Refused();
                p += 17 + codes;
            }
        } else if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc8 && marker != 0xcc && length >= 8) {
            frame = true;
            const double height = b.Be16(body + 1), width = b.Be16(body + 3);
            const unsigned count = b.U8(body + 5);
            const auto component = [&](unsigned i) { return b.Has(body + 6 + 3 * i, 3) && body + 9 + 3 * i <= end; };
            unsigned hMax = 1, vMax = 1;
            for (unsigned i = 0; i < count && component(i); ++i) {
                hMax = std::max(hMax, b.U8(body + 7 + 3 * i) >> 4);
                vMax = std::max(vMax, b.U8(body + 7 + 3 * i) & 15u);
            }
            // The largest component alone: a decoder fills one that no scan holds.
            double blocks = 0, all = 0;
            std::fill_n(blocksOf, 256, 0.0);
            for (unsigned i = 0; i < count && component(i); ++i) {
                const unsigned h = std::max(1u, b.U8(body + 7 + 3 * i) >> 4);
                const unsigned v = std::max(1u, b.U8(body + 7 + 3 * i) & 15u);
                const double own = Ceil(Ceil(width * h, hMax), 8) * Ceil(Ceil(height * v, vMax), 8);
                blocksOf[b.U8(body + 6 + 3 * i)] = own;
                blocks = std::max(blocks, own);
                all += own;
            }
            need.bytes = std::max(need.bytes, blocks / 8);
            need.pixels = std::max(need.pixels, width * height);
            frameBlocks = std::max(frameBlocks, all);
        }
        at = end;
        if (marker == 0xda) {
            for (unsigned i = 0; i < b.U8(body) && body + 2 + 2 * i < end; ++i)
                scanBlocks += blocksOf[b.U8(body + 1 + 2 * i)];
            // Entropy-coded data runs to the next marker that is not a restart.
            const std::size_t scan = at;
            while (at + 1 < b.size &&
                   !(b.data[at] == 0xff && b.data[at + 1] != 0 && !(b.data[at + 1] >= 0xd0 && b.data[at + 1] <= 0xd7)))
                ++at;
            need.available += double(std::min(at, b.size) - std::min(scan, b.size));
        }
    }
    // Without a frame header no decoder reads a picture.
    if (!frame)
        return Refused();
    need.costly = scanBlocks > kMaxScanPasses * frameBlocks + kFreeScanBlocks;
    return need;
}

// The toolkit's decoder reads every picture of an animation, each in a
// buffer of its own size: all of them together may cost no more than the
// largest single picture.
Need Gif(const Bytes& b)
{
    if (!b.Starts("GIF87a") && !b.Starts("GIF89a"))
        return {};
    // The decoders fill the whole screen, but read only the first picture on
    // it: its LZW data must hold the screen, and past a small screen so must
    // its place on it, since the data of a picture stops at the picture's
    // edges. Extensions (comments among them) and colour tables hold no pixels.
    const double screenWidth = b.Le16(6), screenHeight = b.Le16(8), pixels = screenWidth * screenHeight;
    Need need = Bytes_(pixels / kLzwPixelsPerByte, pixels);
    need.available = 0;
    const auto table = [&](unsigned flags) { return flags & 0x80 ? std::size_t(3) << ((flags & 7) + 1) : 0; };
    double frames = 0;
    bool first = true;
    std::size_t at = 13 + table(b.U8(10));
    while (at < b.size) {
        const unsigned block = b.data[at];
        if (block == 0x21) {
            at += 2;
            SubBlockBytes(b, at);
        } else if (block == 0x2c) {
            const double left = b.Le16(at + 1), top = b.Le16(at + 3), width = b.Le16(at + 5), height = b.Le16(at + 7);
            at += 10 + table(b.U8(at + 9)) + 1;
            const double data = SubBlockBytes(b, at);
            if (first) {
                first = false;
                const double covered = std::max(0.0, std::min(width, screenWidth - left)) *
                                       std::max(0.0, std::min(height, screenHeight - top));
                need.available = pixels > double(kFreeImagePixels) && covered < pixels ? 0 : data;
            }
            frames += width * height;
        } else {
            break;
        }
    }
    need.costly = frames > double(kMaxImagePixels);
    return need;
}

// The decoders read a header past the file's end as zeros: a file of 26
// bytes holds the whole of the smallest header, and a shorter one is read
// too.
Need Bmp(const Bytes& b)
{
    if (!b.Starts("BM"))
        return {};
    const std::uint32_t header = b.Le32(14);
    if (header < 12)
        return Refused();
    double width = 0, height = 0, bits = 0;
    std::uint32_t compression = 0;
    if (header == 12) {
        width = b.Le16(18);
        height = b.Le16(20);
        bits = b.Le16(24);
    } else {
        width = std::fabs(double(static_cast<std::int32_t>(b.Le32(18))));
        height = std::fabs(double(static_cast<std::int32_t>(b.Le32(22))));
        bits = b.Le16(28);
        compression = b.Le32(30);
    }
    // The pixels start at the header's offset, but never inside the header or
    // a palette the header counts, which the toolkit's decoder reads first
    // whatever the offset. A palette it does not count (the small OS/2 header
    // has no count) has all the colours its depth can index, or fewer when
    // the offset comes first: both decoders then end it there, and the pixels
    // start at the offset.
    const double named = header == 12 ? 0 : b.Le32(46);
    const double entry = header == 12 ? 3 : 4;
    const double colours = named != 0 ? named : bits < 16 ? std::ldexp(1.0, int(bits)) : 0;
    const double offset = b.Le32(10), paletteStart = 14.0 + header;
    const double palette = named == 0 && offset >= paletteStart + entry && offset < paletteStart + colours * entry
                               ? offset - paletteStart
                               : colours * entry;
    const double start = std::max(offset, paletteStart + palette);
    // Run-length data may skip (4 bytes) up to 255 x 255 pixels at a time. It
    // ends where the header says, when it says: at the image size from the
    // pixel offset, at the file's size, or where a colour profile (named by
    // the largest header, from the header's start) begins.
    if (compression == 1 || compression == 2) {
        double end = double(b.size);
        const auto endsBy = [&](double at) {
            if (at >= start)
                end = std::min(end, at);
        };
        if (header >= 40 && b.Le32(34) != 0)
            endsBy(double(b.Le32(10)) + b.Le32(34));
        if (b.Le32(2) != 0)
            endsBy(b.Le32(2));
        if (header >= 124 && b.Le32(130) != 0)
            endsBy(14.0 + b.Le32(126));
        return Bytes_(width * height * 4 / (255.0 * 255.0), width * height, Between(b, start, end));
    }
    return Bytes_(Ceil(width * bits, 32) * 4 * height, width * height, From(b, start));
}

Need Psd(const Bytes& b)
{
    if (!b.Starts("8BPS"))
        return {};
    // Without channels the decoder fills every pixel with its defaults, from
    // no data at all.
    if (b.Be16(12) == 0)
        return Refused();
    const double channels = std::min(4u, b.Be16(12)), height = b.Be32(14), width = b.Be32(18);
    const double depth = b.Be16(22);
    // The smallest picture data is run-length coded: a table of each row's
    // length (2 bytes), then 2 bytes for each 128 repeated bytes.
    const double packed = channels * height * (2 + 2 * Ceil(Rows(width, depth), 128));
    const double raw = channels * height * Rows(width, depth);
    Need need = Bytes_(std::min(packed, raw), width * height);
    // The picture follows three sections of their own length (colour table,
    // resources, layers) and a 2-byte compression code.
    double start = 26;
    for (int section = 0; section < 3 && start + 4 <= double(b.size); ++section)
        start += 4 + double(b.Be32(std::size_t(start)));
    need.available = From(b, start + 2);
    return need;
}

Need Hdr(const Bytes& b)
{
    if (!b.Starts("#?RADIANCE\n") && !b.Starts("#?RGBE\n"))
        return {};
    const std::string_view text(reinterpret_cast<const char*>(b.data), b.size);
    const auto next = [&](std::size_t line) {
        const std::size_t end = text.find('\n', line);
        return end == std::string_view::npos ? text.size() : end + 1;
    };
    // The decoder ends the header at the first line that is empty or starts
    // with a zero byte; the next line, of which it reads 1023 characters at
    // most, gives the size. A file whose size it could read is never left to
    // it unchecked.
    std::size_t line = next(0);
    while (line < text.size() && text[line] != '\n' && text[line] != '\0')
        line = next(line);
    line = next(line);
    const std::size_t data = next(line);
    double height = 0, width = 0;
    if (std::sscanf(std::string(text.substr(line, std::min<std::size_t>(data - line, 1023))).c_str(),
                    "-Y %lf +X %lf", &height, &width) != 2)
        return Refused();
    // Each scanline is flat (4 bytes a pixel) or, when 8 to 32767 wide, 4 bytes
    // of header and runs of up to 127 pixels in 2 bytes, for each of 4
    // components. They start on the line after the size.
    double row = 4 * width;
    if (width >= 8 && width < 32768)
        row = std::min(row, 4 + 8 * Ceil(width, 127));
    return Bytes_(height * row, width * height, From(b, double(data)));
}

Need Pic(const Bytes& b)
{
    if (!b.Starts("\x53\x80\xF6\x34") || !b.Starts("PICT", 88))
        return {};
    const double width = b.Be16(92), height = b.Be16(94);
    // The pixels follow the packets that say how they are coded: 4 bytes each,
    // the last with a first byte of zero, ten at most.
    std::size_t data = 104;
    for (int packet = 0; packet < 10; ++packet) {
        const bool chained = b.U8(data) != 0;
        data += 4;
        if (!chained)
            break;
    }
    // The longest run, 65535 pixels, takes 3 bytes and one byte a channel.
    return Bytes_(height * 4 * Ceil(width, 65535), width * height, From(b, double(data)));
}

// Far past any picture we take, far below where an int overflows.
constexpr double kMaxHeaderNumber = 100'000'000;

// Where the line that `at` is on ends: at its line feed or carriage return.
std::size_t LineEnd(const Bytes& b, std::size_t at)
{
    while (at < b.size && b.data[at] != '\n' && b.data[at] != '\r')
        ++at;
    return at;
}

// The binary and the text forms as our decoder reads them: each pixel a bit,
// sample bytes, or (as text) at least one character a sample.
Need PnmAsOurs(const Bytes& b)
{
    if (b.U8(0) != 'P' || b.U8(1) < '1' || b.U8(1) > '6')
        return {};
    const char kind = static_cast<char>(b.U8(1));
    double values[3] = {0, 0, 1};
    const int wanted = (kind == '1' || kind == '4') ? 2 : 3;
    std::size_t at = 2;
    for (int i = 0; i < wanted; ++i) {
        while (at < b.size && (std::isspace(b.data[at]) || b.data[at] == '#')) {
            at = b.data[at] == '#' ? LineEnd(b, at) : at + 1;
        }
        // The decoder reads a missing number as 0 and goes on.
        if (at >= b.size || !std::isdigit(b.data[at]))
            return Refused();
        double v = 0;
        while (at < b.size && std::isdigit(b.data[at]))
            v = v * 10 + (b.data[at++] - '0');
        // The decoder reads these numbers into an int without an overflow check.
        if (v > kMaxHeaderNumber)
            return Refused();
        values[i] = v;
    }
    if (wanted == 3 && (values[2] < 1 || values[2] > 65535))
        return Refused();
    const double width = values[0], height = values[1], sampleBytes = values[2] > 255 ? 2 : 1;
    const double pixels = width * height;
    // The text forms' samples are what follows the header, less comments.
    const auto text = [&] {
        double count = 0;
        for (std::size_t i = at; i < b.size; ++i) {
            if (b.data[i] == '#')
                i = LineEnd(b, i);
            else
                ++count;
        }
        return count;
    };
    switch (kind) {
    case '1': return Bytes_(pixels, pixels, text());
    case '2': return Bytes_(2 * pixels, pixels, text());
    case '3': return Bytes_(6 * pixels, pixels, text());
    case '4': return Bytes_(at + Rows(width, 1) * height, pixels);
    case '5': return Bytes_(at + 1 + pixels * sampleBytes, pixels);
    default: return Bytes_(at + 1 + 3 * pixels * sampleBytes, pixels);
    }
}

// Past the line that `at` is on: it ends in a line feed, a carriage return or both.
std::size_t PastLine(const Bytes& b, std::size_t at)
{
    at = LineEnd(b, at);
    if (at < b.size && b.data[at++] == '\r' && at < b.size && b.data[at] == '\n')
        ++at;
    return at;
}

bool ToolkitSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A number as the toolkit reads one: a word up to a space, tab, line end or
// zero byte (which it takes too), then strtoul's reading of the word (leading
// space, a sign, digits; a minus wraps round) cut to 32 bits. A byte past
// ASCII before the digits is taken for space: it may be part of a character
// the locale counts as one, so the number read is never less than the
// toolkit's.
double ToolkitNumber(const Bytes& b, std::size_t& at)
{
    while (at < b.size && ToolkitSeparator(b.data[at]))
        ++at;
    const std::size_t start = at;
    while (at < b.size && b.data[at] != 0 && !ToolkitSeparator(b.data[at]))
        ++at;
    const std::size_t end = at;
    if (at < b.size && b.data[at++] == '\r' && at < b.size && b.data[at] == '\n')
        ++at;
    std::size_t i = start;
    while (i < end && (b.data[i] == '\v' || b.data[i] == '\f' || b.data[i] >= 0x80))
        ++i;
    const bool negative = i < end && b.data[i] == '-';
    if (i < end && (b.data[i] == '-' || b.data[i] == '+'))
        ++i;
    std::uint64_t value = 0;
    for (; i < end && b.data[i] >= '0' && b.data[i] <= '9'; ++i) {
        const unsigned digit = b.data[i] - '0';
        if (value > (UINT64_MAX - digit) / 10)
            return double(UINT32_MAX);  // strtoul's answer past its range, whatever the sign
        value = value * 10 + digit;
    }
    return double(std::uint32_t(negative ? 0 - value : value));
}

// The toolkit's own reading: it skips comment lines (a '#' at a line's start)
// before the magic, then the rest of the magic's line whatever it holds, then
// comment lines before the width and before the maxval only. So one file may
// be a small picture to our decoder and a large one to the toolkit.
Need PnmAsToolkit(const Bytes& b)
{
    std::size_t at = 0;
    bool zero = false;
    while (b.U8(at) == '#') {
        const std::size_t end = PastLine(b, at);
        zero = zero || std::memchr(b.data + at, 0, end - at) != nullptr;
        at = end;
    }
    const unsigned kind = b.U8(at + 1);
    if (b.U8(at) != 'P' || (kind != '2' && kind != '3' && kind != '5' && kind != '6'))
        return {};
    // A zero byte in those lines stops the toolkit's reading of them, and
    // then which of its decoders takes the file is anyone's guess.
    if (zero)
        return Refused();
    const auto comments = [&] {
        while (b.U8(at) == '#')
            at = PastLine(b, at);
    };
    at = PastLine(b, at + 2);
    comments();
    const double width = ToolkitNumber(b, at), height = ToolkitNumber(b, at);
    comments();
    const double maxval = std::fmod(ToolkitNumber(b, at), 65536);
    // No picture of a side of 0 or past an int, nor of more bytes than an int holds.
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX || 3 * width * height > INT_MAX)
        return Bytes_(0, 0);
    // It divides every sample by the maxval.
    if (maxval == 0)
        return Refused();
    const double pixels = width * height, samples = (kind == '3' || kind == '6' ? 3 : 1) * pixels;
    // A byte a binary sample, whatever the maxval; a digit a text one, with a
    // space between.
    return Bytes_(kind >= '5' ? samples : 2 * samples - 1, pixels, From(b, double(at)));
}

// A PNM goes to our decoder or to the toolkit's: each reading of its header
// must be one the file's bytes hold.
Need Pnm(const Bytes& b)
{
    const Need ours = PnmAsOurs(b);
    Need toolkit = PnmAsToolkit(b);
    if (!ours.known || (toolkit.known && Verdict(ours, b.size) == ImageCheck::Ok)) {
        // Either decoder may read the file: the larger picture is the one judged.
        if (ours.known)
            toolkit.pixels = std::max(toolkit.pixels, ours.pixels);
        return toolkit;
    }
    return ours;
}

// Each plane of each row is packed on its own, 63 bytes at most in a 2-byte run.
Need Pcx(const Bytes& b)
{
    // There is no version 1, but a TGA with a colour map whose ID field is 10
    // bytes long starts as this does; it is sized as the TGA it is.
    if (b.U8(0) != 0x0a || b.U8(1) == 1 || b.U8(2) > 1 || !b.Has(0, 128))
        return {};
    const double width = double(b.Le16(8)) - b.Le16(4) + 1, height = double(b.Le16(10)) - b.Le16(6) + 1;
    const double planes = b.U8(65), line = b.Le16(66);
    // A line of fewer bytes than its pixels take: the toolkit's decoder reads
    // each pixel from the line whatever its length, past its end.
    if (line < Rows(width, b.U8(3)))
        return Refused();
    const double row = b.U8(2) == 1 ? 2 * Ceil(line, 63) : line;
    // A picture of 256 colours ends in its palette: a marker byte and 768 bytes.
    const double palette = planes == 1 && b.U8(3) == 8 ? 769 : 0;
    return Bytes_(height * std::max(1.0, planes) * row, width * height, Between(b, 128, double(b.size) - palette));
}

// The first picture of a TIFF file: its strips (or tiles) must lie in the file,
// and hold the picture at the best ratio of their compression.
Need Tiff(const Bytes& b)
{
    const bool little = b.Starts("II*\0");
    if (!little && !b.Starts("MM\0*"))
        return {};
    auto u16 = [&](std::size_t at) { return little ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](std::size_t at) { return little ? b.Le32(at) : b.Be32(at); };
    const std::size_t ifd = u32(4);
    if (!b.Has(ifd, 2))
        return Refused();
    const std::size_t entries = u16(ifd);
    if (!b.Has(ifd + 2, entries * 12))
        return Refused();
    double width = 0, height = 0, bits = 1, samples = 1, compression = 1;
    double offsetsCount = 0, offsetsAt = 0, countsCount = 0, countsAt = 0, countsType = 0, offsetsType = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const unsigned tag = u16(e), type = u16(e + 2);
        const std::uint32_t count = u32(e + 4);
        const double value = type == 3 ? u16(e + 8) : u32(e + 8);
        switch (tag) {
        case 256: width = value; break;
        case 257: height = value; break;
        case 258: bits = type == 3 && count == 1 ? value : 8; break;
        case 259: compression = value; break;
        case 277: samples = value; break;
        case 273: case 324: offsetsCount = count; offsetsAt = e + 8; offsetsType = type; break;
        case 279: case 325: countsCount = count; countsAt = e + 8; countsType = type; break;
        default: break;
        }
    }
    // The strips' bytes, each strip inside the file.
    double data = 0;
    if (offsetsCount != countsCount || offsetsCount == 0)
        return Refused();
    const std::size_t size16 = 2, size32 = 4;
    const std::size_t offsetStep = offsetsType == 3 ? size16 : size32, countStep = countsType == 3 ? size16 : size32;
    const std::size_t offsetsList = offsetsCount * offsetStep <= 4 ? std::size_t(offsetsAt) : u32(std::size_t(offsetsAt));
    const std::size_t countsList = countsCount * countStep <= 4 ? std::size_t(countsAt) : u32(std::size_t(countsAt));
    if (!b.Has(offsetsList, std::size_t(offsetsCount) * offsetStep) ||
        !b.Has(countsList, std::size_t(countsCount) * countStep))
        return Refused();
    for (std::size_t i = 0; i < std::size_t(offsetsCount); ++i) {
        const std::size_t offset = offsetStep == 2 ? u16(offsetsList + 2 * i) : u32(offsetsList + 4 * i);
        const std::size_t count = countStep == 2 ? u16(countsList + 2 * i) : u32(countsList + 4 * i);
        if (!b.Has(offset, count))
            return Refused();
        data += count;
    }
    // The toolkit's decoder keeps the compression in 16 bits and refuses a
    // value past them.
    if (compression > 0xffff)
        return Refused();
    const double raw = height * Rows(width, bits * samples);
    double ratio = 1;
    switch (static_cast<int>(compression)) {
    case 1: ratio = 1; break;
    case 32773: ratio = 128.0 / 2; break;                 // PackBits
    case 5: ratio = kTiffLzwRatio; break;                 // LZW
    case 8: case 32946: ratio = kDeflateRatio; break;     // Deflate
    case 2: case 3: case 4: ratio = Rows(width, bits * samples) * 8; break;  // fax codes: a bit a blank row
    default: ratio = 64 * bits * samples; break;          // JPEG and the rest: a bit for an 8 x 8 block
    }
    return Bytes_(raw > 0 ? raw / ratio : 0, width * height, data);
}

// How much of `size` bytes the ByteRun1 codes from `at` to `end` fill, up to
// the first code that would run past either: the toolkit's decoder stops
// there and leaves the rest of its buffer as it was. A code of 0x80 fills
// nothing (that decoder then reads on without counting the byte).
double ByteRunFill(const Bytes& b, std::size_t at, std::size_t end, double size)
{
    double filled = 0;
    while (filled < size && at < end) {
        const unsigned code = b.data[at++];
        if (code == 0x80)
            continue;
        // A literal of code + 1 bytes, or one byte repeated 257 - code times.
        const double count = code < 0x80 ? code + 1.0 : 257.0 - code;
        const std::size_t operand = code < 0x80 ? code + 1 : 1;
        if (filled + count > size || end - at < operand)
            break;
        at += operand;
        filled += count;
    }
    return filled;
}

// The picture in an ILBM: each row of each plane padded to 16 bits, packed
// alone (128 bytes at most in 2) or not at all. The toolkit's decoder reads
// the chunks in turn up to the first BODY, whose bytes alone hold pixels, up
// to its length or the file's end. It takes each BMHD in place of the one
// before, and pads each length to an even one in 32 bits, so that a length of
// all ones is none.
Need Iff(const Bytes& b)
{
    if (!b.Starts("FORM") || !b.Starts("ILBM", 8) || !b.Starts("BMHD", 12))
        return {};
    std::size_t header = 12, start = 0, end = 0;
    bool palette = false, ham = false;
    for (std::size_t at = 12; b.Has(at, 8);) {
        const double length = double((std::uint64_t(b.Be32(at + 4)) + 1) & 0xfffffffe);
        if (b.Starts("BODY", at)) {
            start = at + 8;
            end = std::size_t(std::min(double(start) + length, double(b.size)));
            break;
        }
        if (!b.Has(at + 8, std::size_t(std::min(length, double(b.size)))))
            break;
        // The decoder stops at a header too short to hold its size.
        if (b.Starts("BMHD", at) && length < 14)
            return Refused();
        if (b.Starts("BMHD", at))
            header = at;
        // A palette of a colour or more, and the display mode of HAM pictures.
        if (b.Starts("CMAP", at))
            palette = length >= 3;
        if (b.Starts("CAMG", at) && length >= 4)
            ham = (b.Be32(at + 8) & 0x800) != 0;
        at += 8 + std::size_t(length);
    }
    const double width = b.Be16(header + 8), height = b.Be16(header + 10), planes = b.U8(header + 16);
    // The decoder divides by the bytes of a row in all planes; it takes any
    // count of planes past 8 but 24 for a palette of 2^planes colours; and it
    // reads the first colour of a 24-plane or HAM picture of 8 planes from
    // the file's palette, whether there is one or not.
    const bool fileColours = planes == 24 || (planes == 8 && ham);
    if (width == 0 || planes == 0 || (planes > 8 && planes != 24) || (fileColours && !palette))
        return Refused();
    const bool packed = b.U8(header + 18) == 1;
    const double row = 2 * Ceil(width, 16), pixels = width * height;
    // It unpacks the body into a buffer of the whole picture: what the codes
    // leave of it holds no pixels.
    const double unpacked = row * height * planes, filled = packed ? ByteRunFill(b, start, end, unpacked) : 0;
    if (packed && filled < unpacked)
        return Bytes_(unpacked, pixels, filled);
    return Bytes_(height * planes * (packed ? 2 * Ceil(row, 128) : row), pixels, double(end - start));
}

// The toolkit's decoder takes each comment out of an XPM by moving all that
// follows it, so a file of many comments costs it time quadratic in their
// count. Its own reading of them, up to the file's first zero byte: outside
// strings in double or single quotes (a quote after a backslash ends none),
// and never from the character just after one it took out. Below zero: a
// comment left open or closing the text, after which it reads on among the
// bytes it has moved.
double XpmCommentMoves(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    double moved = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '"' || c == '\'') {
            for (++p; p < text.size() && !(text[p] == c && text[p - 1] != '\\'); ++p) {
            }
            if (p == text.size())
                break;
            continue;
        }
        if (text.compare(p, 2, "/*") != 0)
            continue;
        const std::size_t close = text.find("*/", p + 2);
        if (close == std::string_view::npos || close + 2 == text.size())
            return -1;
        moved += double(text.size() - (close + 2));
        p = close + 2;
    }
    return moved;
}

// Dozens of comments at the head of a file of 16 MB, or thousands in one of
// 1 MB: a fraction of a second's moves.
constexpr double kMaxXpmCommentMoves = 1 << 30;
// The toolkit measures the rest of a row for every pixel it reads: a row of
// w pixels of c characters costs w * w * c / 2 steps, and a picture of
// rows only a few wide is cheap however long. Past this (some second) a
// picture is refused; a 4000 x 3000 picture of two characters a pixel
// stays within it.
constexpr double kMaxXpmRowWork = 5e10;

// The quoted strings outside comments: the values, a line for each colour,
// then the pixel rows, whose characters alone hold pixels, at least one (the
// values say how many) a pixel.
Need Xpm(const Bytes& b)
{
    if (!b.Starts("/* XPM */"))
        return {};
    const std::string_view text(reinterpret_cast<const char*>(b.data), b.size);
    const double moves = XpmCommentMoves(text);
    if (moves < 0)
        return Refused();
    double values[4] = {};
    int found = 0;
    double strings = 0, rows = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, 2) == "/*") {
            const std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else if (text[at] == '"') {
            const std::size_t end = std::min(text.find('"', at + 1), text.size());
            const std::string_view string = text.substr(at + 1, end - at - 1);
            if (strings == 0)
                found = std::sscanf(std::string(string.substr(0, 64)).c_str(), "%lf %lf %lf %lf", &values[0],
                                    &values[1], &values[2], &values[3]);
            else if (strings > values[2])
                rows += double(string.size());
            ++strings;
            at = end + 1;
        } else {
            ++at;
        }
    }
    // The decoder reads none without all four values.
    if (found != 4)
        return Refused();
    const double pixels = values[0] * values[1];
    Need need = Bytes_(pixels * std::max(1.0, values[3]), pixels, rows);
    const double rowWork = pixels * values[0] * std::max(1.0, values[3]) / 2;
    need.costly = moves > kMaxXpmCommentMoves || !(rowWork <= kMaxXpmRowWork);
    return need;
}

Need Tga(const Bytes& b);

// An icon or cursor file: a directory of pictures, each a PNG or a bitmap
// without its file header, of twice its height (a mask of a bit a pixel
// follows its colours). The toolkit reads the one it likes best: each must
// hold its picture, but one past the file's end it cannot read. Without a
// whole directory it goes on to the next of its readers, the TGA's, whose
// signature many TGA files share; and our decoder may read a cursor's header
// as a TGA's: the file must hold that picture too.
Need Ico(const Bytes& b)
{
    if (!b.Starts(std::string_view("\0\0\1\0", 4)) && !b.Starts(std::string_view("\0\0\2\0", 4)))
        return {};
    const std::size_t count = b.Le16(4);
    if (count == 0 || !b.Has(6, 16 * count))
        return {};
    double pixels = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i, size = b.Le32(entry + 8), offset = b.Le32(entry + 12);
        if (!b.Has(offset, size))
            continue;
        const Bytes picture{b.data + offset, size};
        Need need = Png(picture);
        if (!need.known) {
            const double width = std::fabs(double(static_cast<std::int32_t>(picture.Le32(4))));
            const double height = std::fabs(double(static_cast<std::int32_t>(picture.Le32(8)))) / 2;
            const double bits = picture.Le16(14);
            need = Bytes_((Ceil(width * bits, 32) + Ceil(width, 32)) * 4 * height, width * height,
                          From(picture, picture.Le32(0)));
        }
        if (need.available < 0)
            need.available = double(size);
        if (Verdict(need, size) != ImageCheck::Ok)
            return need;
        pixels = std::max(pixels, need.pixels);
    }
    const Need tga = Tga(b);
    if (tga.known && Verdict(tga, b.size) != ImageCheck::Ok)
        return tga;
    return Bytes_(0, std::max(pixels, tga.pixels));
}

// Stand-ins for TGA, which has no magic: the header as the decoder tests it,
// with zeros past the file's end as the decoder reads them.
Need Tga(const Bytes& b)
{
    const unsigned map = b.U8(1), type = b.U8(2), bits = b.U8(16);
    if (map > 1 || (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11))
        return {};
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return {};
    const double width = b.Le16(12), height = b.Le16(14), pixelBytes = Ceil(bits, 8);
    const double pixels = width * height;
    // A run-length packet repeats one pixel up to 128 times after a byte of header.
    const double data = type >= 9 ? Ceil(pixels, 128) * (1 + pixelBytes) : pixels * pixelBytes;
    // The pixels follow the ID field and the colour map, before which the
    // decoder skips a byte for each entry the map leaves out at its start.
    const double colourMap = map == 1 ? b.Le16(3) + double(b.Le16(5)) * Ceil(b.U8(7), 8) : 0;
    const double start = 18.0 + b.U8(0) + colourMap;
    // The second version's footer names the areas that follow the pixels.
    double end = double(b.size);
    if (b.size >= 26 && b.Starts(std::string_view("TRUEVISION-XFILE.\0", 18), b.size - 18)) {
        end = double(b.size) - 26;
        for (const double area : {double(b.Le32(b.size - 26)), double(b.Le32(b.size - 22))})
            if (area >= start && area < end)
                end = area;
    }
    return Bytes_(data, pixels, Between(b, start, end));
}

} // namespace

ImageCheck CheckImageBytes(const unsigned char* data, std::size_t size)
{
    double pixels = 0;
    return CheckImageBytes(data, size, pixels);
}

ImageCheck CheckImageBytes(const unsigned char* data, std::size_t size, double& pixels)
{
    pixels = 0;
    if (!data)
        return ImageCheck::Unknown;
    const Bytes b{data, size};
    // The toolkit tries an icon before a TGA, whose header it may also pass for.
    for (Need (*format)(const Bytes&) : {Png, Jpeg, Gif, Bmp, Psd, Hdr, Pic, Pnm, Pcx, Tiff, Iff, Xpm, Ico, Tga}) {
        const Need need = format(b);
        if (need.known) {
            pixels = need.pixels;
            return Verdict(need, size);
        }
    }
    return ImageCheck::Unknown;
}
