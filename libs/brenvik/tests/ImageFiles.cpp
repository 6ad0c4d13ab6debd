/*
 * Builds picture files of many formats in memory, each returned as a string of bytes. Some go
 * through the stb writers; the rest are put together field by field from small helpers for byte
 * order, checksums and run lengths, which allows padding, absent pixels or sizes the data does not
 * match. Where decoded values matter, the pixels come from a formula or from four plain colours,
 * so a test can work out what to expect. Strings holding zero bytes are given an explicit length,
 * since a bare literal would end at the first one.
 */
#include "ImageFiles.h"

#include <algorithm>
#include <iterator>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "bv/compress.h"

namespace {

std::vector<unsigned char> GreyRamp(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    // The three channels share one value, so each pixel is grey: (1,0) gives 37, (0,1) gives 11,
    // and (7,0) wraps from 259 to 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<unsigned char>((x * 37 + y * 11) % 256);
    return rgb;
}

// Callback for the stb writers, which hand over a file in several pieces; `context` is the string
// that collects them in order.
void Append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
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
    // The last argument is the row stride in bytes, here with no padding between rows.
    stbi_write_png_to_func(Append, &out, width, height, 3, rgb.data(), width * 3);
    return out;
}

std::string MakeJpegBytes(int width, int height)
{
    const auto rgb = GreyRamp(width, height);
    std::string out;
    // JPEG at quality 90 loses detail, so decoded pixels come near the ramp and need not equal it.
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

// Stops after the header, 8 + 25 = 33 bytes, so a huge size can be claimed without any pixels
// being made.
std::string MakePngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string chunk = "IHDR";
    PutBigEndian(chunk, width);
    PutBigEndian(chunk, height);
    chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    // The length counts the 13 data bytes alone, while the checksum covers the chunk's type as
    // well.
    PutBigEndian(out, 13);
    out += chunk;
    PutBigEndian(out, Crc32(chunk));
    return out;
}

namespace {

// Be16(0x1234) gives the bytes 12 34 and Le16 gives 34 12; higher bits are dropped. The 32-bit
// forms are two 16-bit halves in the matching order.
std::string Be16(unsigned v) { return {char((v >> 8) & 0xff), char(v & 0xff)}; }
std::string Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }
std::string Le16(unsigned v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

std::string Sample(unsigned value, int depth) { return depth == 16 ? Be16(value) : std::string(1, char(value)); }

std::string PngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    PutBigEndian(out, Crc32(type + data));
    return out;
}

// A zlib stream of stored (uncompressed) blocks.
std::string Stored(const std::string& data)
{
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // Runs at least once, so empty data still yields the final block a stream needs. A stored
    // block holds at most 65535 bytes: 70000 become 65535 and 4465, and only the second has its
    // header byte set to 1 for the last block.
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        out += char(at + n == data.size() ? 1 : 0);
        // The length is followed by its complement, which a decoder checks.
        out += Le16(static_cast<unsigned>(n)) + Le16(static_cast<unsigned>(~n & 0xffff));
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    // Adler-32 of the uncompressed data, kept below 65521 at each step. For the single byte 97
    // both sums end at 98, giving 00 62 00 62.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

std::string PngOf(int width, int height, int depth, int channels, bool emptyData)
{
    // PNG colour type by channel count: grey 0, grey with alpha 4, RGB 2, RGBA 6. The first entry
    // is a filler, so `channels` has to be 1 to 4.
    static const char colourOf[] = {0, 0, 4, 2, 6};
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string{char(depth), colourOf[channels], 0, 0, 0};
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // Each row opens with its filter type, 0 for unfiltered.
        rows += '\0';
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                rows += Sample(TestSample(x, y, c, depth), depth);
    }
    std::string out("\x89PNG\r\n\x1a\n", 8);
    out += PngChunk("IHDR", header);
    // A reader joins the IDAT chunks into one stream, so an empty one in front changes no pixel.
    if (emptyData)
        out += PngChunk("IDAT", "");
    return out + PngChunk("IDAT", Stored(rows)) + PngChunk("IEND", "");
}

} // namespace

unsigned TestSample(int x, int y, int c, int depth)
{
    // Opaque: the PSD reader takes a white matte out of translucent pixels.
    if (c == 3)
        return depth == 16 ? 65535 : 255;
    // For (1,0) in channel 0 this is 7 * 997 + 5 = 6984, which stays 6984 at 16 bits and becomes
    // 72 at 8. The 8-bit sample is thus the low byte of the 16-bit one, not its high byte.
    const unsigned value = static_cast<unsigned>((x * 7 + y * 13 + c * 29) * 997 + 5);
    return depth == 16 ? value % 65536 : value % 256;
}

std::string MakePngSamples(int width, int height, int depth, int channels)
{
    return PngOf(width, height, depth, channels, false);
}

std::string MakePngWithEmptyData(int width, int height) { return PngOf(width, height, 8, 3, true); }

std::string MakePnmSamples(int width, int height, int depth, int channels)
{
    // One channel makes a grey P5 and other counts a P6, which holds three samples a pixel, so
    // `channels` should be 1 or 3. The samples start right after the newline that ends the
    // maximum.
    std::string out = (channels == 1 ? "P5 " : "P6 ") + std::to_string(width) + " " + std::to_string(height) +
                      (depth == 16 ? " 65535\n" : " 255\n");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out += Sample(TestSample(x, y, c, depth), depth);
    return out;
}

std::string MakePsdSamples(int width, int height, int depth, int channels)
{
    // RGB colour mode, no colour table, resources or layers, raw planes.
    std::string out = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(channels) + Be32(height) + Be32(width) +
                      Be16(depth) + Be16(3) + Be32(0) + Be32(0) + Be32(0) + Be16(0);
    // PSD stores one whole plane per channel, so the channel loop is the outer one, unlike the
    // interleaved PNG and PNM samples.
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out += Sample(TestSample(x, y, c, depth), depth);
    return out;
}

std::string MakeTranslucentPsd(int width, int height, int depth, int channels, bool runLength)
{
    // Channels from the fourth on cycle with x + y through 1, 101, 201, or 1000, 21000, 41000 at
    // 16 bits, so none is fully clear or opaque. The first pixel is black in its colour channels.
    const auto sample = [&](int x, int y, int c) -> unsigned {
        if (c >= 3)
            return depth == 16 ? 1000u + 20000u * unsigned((x + y) % 3) : 1u + 100u * unsigned((x + y) % 3);
        return x == 0 && y == 0 ? 0u : TestSample(x, y, c, depth);
    };
    std::string out = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(channels) + Be32(height) + Be32(width) +
                      Be16(depth) + Be16(3) + Be32(0) + Be32(0) + Be32(0) + Be16(runLength ? 1 : 0);
    // Gathered apart because the row lengths of all channels come before the first packed row.
    // Without run lengths the table stays empty.
    std::string table, planes;
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x)
                row += Sample(sample(x, y, c), depth);
            if (runLength) {
                // One literal run (rows of 128 bytes at most): a count byte of n - 1, then the bytes.
                row = char(row.size() - 1) + row;
                // Measured after the count byte was put in front: 20 bytes of samples are listed
                // as 21.
                table += Be16(unsigned(row.size()));
            }
            planes += row;
        }
    return out + table + planes;
}

std::string MakePgmWithoutMaxval(int width, int height)
{
    // The `x` stands where the maximum value should be, so a reader finds no number there.
    return "P5 " + std::to_string(width) + " " + std::to_string(height) + " x";
}

std::string MakePsdWithoutChannels(int width, int height)
{
    return "8BPS" + Be16(1) + std::string(6, '\0') + Be16(0) + Be32(height) + Be32(width) + Be16(8) + Be16(3) +
           Be32(0) + Be32(0) + Be32(0) + Be16(0);
}

std::string MakeGifPaddedWithComment(int width, int height, std::size_t padding)
{
    std::string out = "GIF89a" + Le16(width) + Le16(height) + std::string(3, '\0');
    out += "\x21\xfe";
    // A sub-block holds at most 255 bytes behind its length byte: a padding of 600 is written as
    // 255, 255 and 90. The zero after the loop ends the comment, also when the padding is 0.
    for (std::size_t left = padding; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, 255);
        out += char(n) + std::string(n, 'c');
        left -= n;
    }
    out += '\0';
    // A picture as large as the screen, whose data is one pixel: clear,
    // pixel 0, end, in 3-bit codes.
    out += "," + Le32(0) + Le16(width) + Le16(height) + std::string(1, '\0');
    out += std::string("\x02\x02\x44\x01\x00;", 6);
    return out;
}

std::string MakeJpegPaddedWithComments(int width, int height, std::size_t padding)
{
    std::string jpeg = MakeJpegBytes(8, 8);
    // The frame header's marker. Two bytes of length and one of precision follow it, so height and
    // width sit at offset 5. The scan still holds an 8 by 8 picture, whatever size is written
    // there.
    const std::size_t frame = jpeg.find("\xff\xc0");
    jpeg.replace(frame + 5, 4, Be16(static_cast<unsigned>(height)) + Be16(static_cast<unsigned>(width)));
    std::string comments;
    for (std::size_t left = padding; left > 0;) {
        // A segment's 16-bit length counts its own two bytes, which leaves 65533 for the text.
        const std::size_t n = std::min<std::size_t>(left, 65533);
        comments += "\xff\xfe" + Be16(static_cast<unsigned>(n + 2)) + std::string(n, 'c');
        left -= n;
    }
    // Goes in right after the two-byte start marker. This comes last, since it moves the frame
    // header found above.
    return jpeg.insert(2, comments);
}

std::string MakeBlankTiff(int width, int height, std::uint32_t compression, std::size_t dataBytes)
{
    // Group 4 takes one bit for each blank row, so the size passed in gives way to this one: 100
    // rows need 13 bytes.
    if (compression == 4)
        dataBytes = (static_cast<std::size_t>(height) + 7) / 8;
    // Directory entries in ascending tag order, as TIFF asks. Compression becomes a 32-bit entry
    // when its value does not fit in 16 bits.
    const struct {
        unsigned tag, type, value;
    } entries[] = {{256, 4, unsigned(width)}, {257, 4, unsigned(height)}, {258, 3, 1},
                   {259, compression > 0xffff ? 4u : 3u, compression},
                   {262, 3, 0}, {273, 4, 0}, {277, 3, 1}, {278, 4, unsigned(height)},
                   {279, 4, unsigned(dataBytes)}};
    // Header 8, entry count 2, nine entries of 12 and the next-directory offset 4 put the data at
    // 122. The strip offset, tag 273, is 0 in the list and gets this value in the loop.
    const std::uint32_t data = 8 + 2 + 12 * std::size(entries) + 4;
    std::string out = std::string("II*\0", 4) + Le32(8) + Le16(std::size(entries));
    for (const auto& e : entries) {
        const unsigned value = e.tag == 273 ? data : e.value;
        // A 16-bit value sits at the front of the four-byte field, with zeros after it.
        out += Le16(e.tag) + Le16(e.type) + Le32(1) + (e.type == 3 ? Le16(value) + Le16(0) : Le32(value));
    }
    out += Le32(0);
    // Fax group 4: a 1 (vertical, no change) repeats the blank row above.
    // LZW: each 9-bit code the first entry after the table's start.
    return out + std::string(dataBytes, compression == 4 ? '\xff' : '\x80');
}

namespace {

// Runs of `count` repeated bytes of `value`, `longest` at most a run, each run
// its header (what `header` makes of the run's length) and the value.
std::string Runs(std::size_t count, std::size_t longest, char value, char (*header)(std::size_t))
{
    std::string out;
    // A count of 300 with runs of at most 255 gives 255 and 45, four bytes in all; a count of 0
    // gives an empty string.
    for (std::size_t left = count; left > 0;) {
        const std::size_t n = std::min(left, longest);
        out += header(n);
        out += value;
        left -= n;
    }
    return out;
}

} // namespace

std::string MakePaddedBmp(int width, int height, int bits, int compression, long gap, bool pixels,
                          std::size_t profile)
{
    const std::size_t colours = bits <= 8 ? std::size_t(1) << bits : 0, palette = colours * 4;
    // A profile needs the 124-byte header: the 40 bytes common to both, then the 84 appended
    // below.
    const std::size_t header = profile > 0 ? 124 : 40;
    // A negative gap moves this offset back into the palette, while no bytes are taken out. With 8
    // bits and no gap it is 14 + 40 + 1024 = 1078, and a gap of -10 makes it 1068.
    const auto offset = static_cast<std::uint32_t>(14 + static_cast<long>(header + palette) + gap);
    std::string data;
    if (pixels && (compression == 1 || compression == 2)) {
        // Each row a run of colour 0 (at most 255 pixels a run), then an end of line.
        for (int y = 0; y < height; ++y)
            data += Runs(width, 255, '\0', [](std::size_t n) { return char(n); }) + std::string(2, '\0');
        data += std::string("\0\x01", 2);
    } else if (pixels) {
        // Rows are padded to 32 bits: 10 pixels of 24 bits fill 30 bytes and take 32.
        data.assign((static_cast<std::size_t>(width) * bits + 31) / 32 * 4 * height, '\0');
    }
    const std::string between(static_cast<std::size_t>(std::max(gap, 0L)), '\0');
    // Counted from the header's start, as the profile's offset must be; the file size adds the 14
    // bytes in front.
    const std::size_t pixelsEnd = header + palette + between.size() + data.size();
    const auto size = static_cast<std::uint32_t>(14 + pixelsEnd + profile);
    std::string out = "BM" + Le32(size) + Le32(0) + Le32(offset) + Le32(static_cast<std::uint32_t>(header)) +
                      Le32(width) + Le32(height) + Le16(1) + Le16(bits) + Le32(compression) +
                      Le32(static_cast<std::uint32_t>(data.size())) + Le32(2835) + Le32(2835) +
                      Le32(static_cast<std::uint32_t>(colours)) + Le32(0);
    // No colour masks, then an embedded profile ("MBED") where the pixels end,
    // counted from the header's start.
    if (profile > 0)
        out += std::string(16, '\0') + "DEBM" + std::string(48, '\0') + Le32(4) +
               Le32(static_cast<std::uint32_t>(pixelsEnd)) + Le32(static_cast<std::uint32_t>(profile)) + Le32(0);
    for (std::size_t i = 0; i < palette / 4; ++i)
        out += std::string{char(i), char(i), char(i), 0};
    return out + between + data + std::string(profile, 'p');
}

std::string MakePcx(int width, int height, bool pixels, unsigned lineBytes)
{
    // PCX rows have an even length, so a width of 5 takes 6 bytes. `lineBytes` replaces the figure
    // in the header while the rows keep this length.
    const unsigned line = (static_cast<unsigned>(width) + 1) & ~1u;
    std::string out = std::string("\x0a\x05\x01\x08", 4) + Le16(0) + Le16(0) + Le16(width - 1) + Le16(height - 1) +
                      Le16(72) + Le16(72) + std::string(48, '\0') + std::string("\0\x01", 2) +
                      Le16(lineBytes != 0 ? lineBytes : line) + Le16(1);
    out.resize(128, '\0');
    // The two top bits mark a run and leave six for its length, hence at most 63: a line of 100 is
    // FF 00 E5 00.
    if (pixels)
        for (int y = 0; y < height; ++y)
            out += Runs(line, 63, '\0', [](std::size_t n) { return char(0xc0 | n); });
    // The 256-colour palette is found from the file's end, 769 bytes with this marker, so it is
    // written even without pixels.
    out += '\x0c';
    for (int i = 0; i < 256; ++i)
        out += std::string(3, char(i));
    return out;
}

std::string MakePaddedTga(int width, int height, const TgaPadding& padding, bool pixels)
{
    const bool mapped = padding.mapEntries > 0;
    // Type 1 is colour-mapped and 3 grey; adding 8 makes either run-length coded.
    const char type = static_cast<char>((mapped ? 1 : 3) + (padding.runLength ? 8 : 0));
    std::string out = std::string{char(padding.id), char(mapped ? 1 : 0), type} + Le16(padding.mapFirst) +
                      Le16(padding.mapEntries) + char(mapped ? 24 : 0) + Le16(0) + Le16(0) + Le16(width) +
                      Le16(height) + std::string("\x08\x20", 2);
    out += std::string(padding.id, 'i');
    // The colour-mapped decoder skips a byte for each entry before the first.
    if (mapped)
        out += std::string(padding.mapFirst, '\0') + std::string(std::size_t(padding.mapEntries) * 3, '\x40');
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Runs go over the whole picture and may cross row ends. The length is stored less one: 300
    // pixels give runs of 128, 128 and 44, with headers FF, FF and AB.
    if (pixels)
        out += padding.runLength ? Runs(count, 128, '\0', [](std::size_t n) { return char(0x80 | (n - 1)); })
                                 : std::string(count, '\0');
    // `developer` includes the two-byte tag count, so it has to be 0 or at least 2. The 26-byte
    // footer must come last, since readers look for it at the file's end.
    if (padding.developer > 0) {
        const auto developer = static_cast<std::uint32_t>(out.size());
        // A directory of no tags, then what no tag points to.
        out += Le16(0) + std::string(padding.developer - 2, 'd');
        out += Le32(0) + Le32(developer) + std::string("TRUEVISION-XFILE.\0", 18);
    }
    return out;
}

std::string MakePaddedXpm(int width, int height, std::size_t comment, bool pixels, std::size_t comments)
{
    // One colour, one character a pixel: `a` is black. The size is stated here even when no rows
    // follow.
    std::string out = "/* XPM */\nstatic char *picture[] = {\n\"" + std::to_string(width) + " " +
                      std::to_string(height) + " 1 1\",\n\"a c #000000\",\n";
    for (std::size_t i = 0; i < comments; ++i)
        out += "/*" + std::string(comment, 'c') + "*/\n";
    if (pixels)
        for (int y = 0; y < height; ++y)
            out += "\"" + std::string(width, 'a') + "\",\n";
    return out + "};\n";
}

std::string MakePaddedIff(int width, int height, int planes, std::size_t annotation, bool pixels)
{
    // Each row of each plane: 16-bit words, packed in runs of 128 bytes at most.
    const std::size_t row = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    std::string body;
    // A repeat of n is stored as 257 - n: 128 gives 129 and 4 gives 253. Rows are packed one by
    // one, so no run crosses into the next row or plane.
    if (pixels)
        for (int y = 0; y < height * planes; ++y)
            body += Runs(row, 128, '\0', [](std::size_t n) { return char(257 - n); });
    return MakeIff(width, height, planes, 1,
                   MakeIffChunk("ANNO", std::string(annotation, 'a')) + MakeIffChunk("BODY", body));
}

std::string MakeIffChunk(const std::string& type, const std::string& data)
{
    // An odd chunk gets a padding byte that its length leaves out: 3 bytes of data state 3 and
    // occupy 4.
    return type + Be32(static_cast<std::uint32_t>(data.size())) + data + std::string(data.size() % 2, '\0');
}

std::string MakeIff(int width, int height, int planes, int compression, const std::string& chunks)
{
    const std::string header = Be16(width) + Be16(height) + Be32(0) + char(planes) + '\0' + char(compression) +
                               '\0' + Be16(0) + std::string("\x0a\x0b", 2) + Be16(width) + Be16(height);
    // The outer length counts the four-byte form type along with the chunks.
    const std::string form = "ILBM" + MakeIffChunk("BMHD", header) + chunks;
    return "FORM" + Be32(static_cast<std::uint32_t>(form.size())) + form;
}

std::string MakePicWithPackets(int width, int height, int packets, int runs)
{
    // The header is 104 bytes, with the format's second mark at offset 88. Each run below covers a
    // full row for one packet, so a complete picture takes `height * packets` runs and fewer leave
    // it short.
    std::string out = std::string("\x53\x80\xf6\x34", 4) + std::string(84, '\0') + "PICT" + Be16(width) +
                      Be16(height) + std::string(8, '\0');
    // Each packet: chained to the next, 8 bits, mixed run-length, red, green and blue.
    for (int i = 0; i < packets; ++i)
        out += std::string{char(i + 1 < packets ? 1 : 0), 8, 2, char(0xe0)};
    // A run: a count of 128, the run's 16-bit length, a colour.
    for (int i = 0; i < runs; ++i)
        out += '\x80' + Be16(width) + std::string(3, '\x40');
    return out;
}

std::string MakePaddedPsd(int width, int height, std::size_t resources, bool pixels)
{
    std::string out = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(3) + Be32(height) + Be32(width) + Be16(8) +
                      Be16(3) + Be32(0) + Be32(static_cast<std::uint32_t>(resources)) + std::string(resources, 'r') +
                      Be32(0) + Be16(0);
    // One byte value fills all three planes, giving a plain grey.
    if (pixels)
        out += std::string(static_cast<std::size_t>(width) * height * 3, '\x40');
    return out;
}

std::string MakeOneBitPng(int width, int height, int lines)
{
    const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
    std::string rows;
    rows.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Black rows lie `height / lines` apart, rounded down, so there can be more than asked
        // for: 100 rows with 30 lines step by 3 and blacken 34. Testing `lines` first avoids
        // dividing by zero.
        const bool black = lines > 0 && y % std::max(1, height / lines) == 0;
        rows += '\0';
        rows.append(row, black ? '\0' : '\xff');
    }
    std::string data;
    bv::CompressString(rows, data);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string{1, 0, 0, 0, 0};  // 1-bit grey, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
           PngChunk("IEND", "");
}

namespace {

// LZW codes of `pixels` (each below 2^minimum), least significant bit first,
// in the sub-blocks of a GIF: a clear code first and whenever the table fills.
std::string GifLzw(const std::vector<unsigned char>& pixels, int minimum)
{
    const int clear = 1 << minimum, end = clear + 1;
    std::vector<int> table;  // the code of (prefix code, pixel), or -1
    int next = 0, size = 0;
    const auto reset = [&] {
        // One row per prefix code and one column per pixel value, so a lookup is a single index.
        // With `minimum` 2, clear is 4, end is 5 and new entries start at 6.
        table.assign(std::size_t(4096) * clear, -1);
        next = end + 1;
        size = minimum + 1;
    };
    std::string codes;
    std::uint32_t buffer = 0;
    int bits = 0;
    const auto emit = [&](int code) {
        buffer |= std::uint32_t(code) << bits;
        // Fewer than 8 bits are left over between calls, so even a 12-bit code fits the 32-bit
        // buffer.
        for (bits += size; bits >= 8; bits -= 8, buffer >>= 8)
            codes += char(buffer & 0xff);
    };
    reset();
    emit(clear);
    // Reads the first pixel unconditionally, so `pixels` must not be empty.
    int prefix = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        // A hit lengthens the match and writes nothing; a miss writes the match so far and names
        // it plus this pixel as a new entry. Pixels 0, 0, 0 with `minimum` 2 give the codes 4, 0,
        // 6, 5, where 6 stands for the pair.
        int& child = table[std::size_t(prefix) * clear + pixels[i]];
        if (child >= 0) {
            prefix = child;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            child = next++;
            // The decoder adds each entry a code later, so widens a code later.
            if (next > (1 << size) && size < 12)
                ++size;
        } else {
            // The clear code must go out at the old width, before the reset narrows it.
            emit(clear);
            reset();
        }
        prefix = pixels[i];
    }
    emit(prefix);
    emit(end);
    // The last partial byte is written with zeros in its unused high bits.
    if (bits > 0)
        codes += char(buffer & 0xff);
    std::string out(1, char(minimum));
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out += char(n) + codes.substr(at, n);
    }
    return out + '\0';
}

} // namespace

std::string MakeBlankGif(int width, int height)
{
    // A global table of two colours, white first.
    std::string out = "GIF89a" + Le16(width) + Le16(height) + std::string("\x80\0\0", 3) +
                      std::string("\xff\xff\xff\0\0\0", 6);
    out += "," + Le32(0) + Le16(width) + Le16(height) + std::string(1, '\0');
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height, 0);
    // Both sides must be above 0, as the coder needs a pixel. GIF's smallest code size is 2, even
    // for two colours.
    return out + GifLzw(pixels, 2) + ";";
}

namespace {

// An uncompressed TIFF of 8-bit samples holding `pixels`, with an Orientation
// tag when `orientation` is not 0.
std::string RawTiff(int width, int height, int samples, const std::string& pixels, unsigned orientation)
{
    struct Entry {
        unsigned tag, type, count, value;
    };
    std::vector<Entry> entries = {{256, 4, 1, unsigned(width)}, {257, 4, 1, unsigned(height)},
                                  {258, 3, unsigned(samples), 8}, {259, 3, 1, 1},
                                  {262, 3, 1, samples == 3 ? 2u : 1u}, {273, 4, 1, 0},
                                  {277, 3, 1, unsigned(samples)}, {278, 4, 1, unsigned(height)},
                                  {279, 4, 1, unsigned(pixels.size())}};
    // Position 6 lies between tags 273 and 277, which keeps the tags ascending. It happens before
    // the offsets below are worked out, as they depend on the entry count.
    if (orientation != 0)
        entries.insert(entries.begin() + 6, Entry{274, 3, 1, orientation});
    // The bits of each sample, when there are several, follow the directory;
    // the pixels follow them.
    const std::uint32_t depths = 8 + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4,
                        data = depths + 2 * samples;
    std::string out = std::string("II*\0", 4) + Le32(8) + Le16(static_cast<unsigned>(entries.size()));
    for (const auto& e : entries) {
        std::string value = e.type == 3 ? Le16(e.value) + Le16(0) : Le32(e.value);
        // Three 16-bit depths need 6 bytes and do not fit the field, so it holds their offset
        // instead. Without an Orientation tag and with 3 samples, the depths are at 122 and the
        // pixels at 128.
        if (e.tag == 273)
            value = Le32(data);
        else if (e.tag == 258 && samples > 2)
            value = Le32(depths);
        out += Le16(e.tag) + Le16(e.type) + Le32(e.count) + value;
    }
    out += Le32(0);
    // Written for one sample too, though nothing points there then, because the pixel offset has
    // already counted these bytes.
    for (int s = 0; s < samples; ++s)
        out += Le16(8);
    return out + pixels;
}

} // namespace

std::string MakeRawTiff(int width, int height, int samples)
{
    std::string pixels(static_cast<std::size_t>(width) * height * samples, '\0');
    // `i / samples` is the pixel's index, so its samples are equal: pixel 1 is 7 and pixel 36
    // wraps from 252 to 1.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>((i / samples) * 7 % 251);
    return RawTiff(width, height, samples, pixels, 0);
}

std::string MakeTopDownBmp(int width, int height)
{
    std::string bmp = MakeBmpBytes(width, height);
    // The height is at offset 22, and a negative one declares the rows top-down. The rows stay as
    // stb wrote them, bottom first, so the picture reads upside down against the ramp.
    return bmp.replace(22, 4, Le32(static_cast<std::uint32_t>(-height)));
}

std::string MakeIconOfPng(std::uint32_t width, std::uint32_t height, std::uint32_t size)
{
    std::string png = MakePngHeaderOnly(width, height);
    // `size` must be at least the 33 bytes of the header-only PNG; below that the unsigned
    // difference wraps and the string constructor throws.
    png += std::string(size - png.size(), '\0');
    // The picture starts at 22, after 6 bytes of header and one entry of 16. The entry's size
    // bytes are 0, which an icon reads as 256, whatever the PNG says.
    return std::string("\0\0\1\0", 4) + Le16(1) + std::string(4, '\0') + Le16(1) + Le16(32) + Le32(size) +
           Le32(22) + png;
}

namespace {

// Quadrants of pure colours: red, green above; blue, white below.
std::vector<unsigned char> Quadrants(int width, int height)
{
    static const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each half is 0 or 1 by integer division: in an 8 by 8 picture (5,1) gives index 1,
            // green. With an odd size the middle row or column falls in the first half.
            const unsigned char* c = colours[(y * 2 / height) * 2 + x * 2 / width];
            std::copy(c, c + 3, rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3);
        }
    return rgb;
}

// A TIFF block of one directory holding the Orientation tag and a second
// entry around it, in either byte order.
std::string OrientationTiff(int orientation, bool bigEndian)
{
    const auto u16 = [&](unsigned v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 0xff)} : std::string{char(v & 0xff), char(v >> 8)};
    };
    const auto u32 = [&](std::uint32_t v) {
        return bigEndian ? u16(v >> 16) + u16(v & 0xffff) : u16(v & 0xffff) + u16(v >> 16);
    };
    std::string tiff = (bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(2);
    tiff += u16(0x010f) + u16(2) + u32(4) + "cam" + std::string(1, '\0');  // Make
    // Two 16-bit halves rather than one 32-bit value, so that the orientation is at the front of
    // the field in both byte orders.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(static_cast<unsigned>(orientation)) + u16(0);
    return tiff + u32(0);
}

} // namespace

std::string MakeQuadrantJpeg(int width, int height)
{
    const auto rgb = Quadrants(width, height);
    std::string out;
    stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb.data(), 100);
    return out;
}

std::string MakeQuadrantPng(int width, int height)
{
    const auto rgb = Quadrants(width, height);
    std::string out;
    stbi_write_png_to_func(Append, &out, width, height, 3, rgb.data(), width * 3);
    return out;
}

std::string MakeQuadrantTiff(int width, int height, int orientation)
{
    const auto rgb = Quadrants(width, height);
    return RawTiff(width, height, 3, std::string(rgb.begin(), rgb.end()), static_cast<unsigned>(orientation));
}

std::string WithExifOrientation(std::string picture, int orientation, bool bigEndian)
{
    const std::string tiff = OrientationTiff(orientation, bigEndian);
    if (picture.compare(0, 2, "\xff\xd8") == 0) {
        const std::string body = std::string("Exif\0\0", 6) + tiff;
        // The length counts itself but not the marker: 6 + 38 + 2 = 46 for this block.
        const std::size_t length = body.size() + 2;
        return picture.insert(2, "\xff\xe1" + std::string{char(length >> 8), char(length & 0xff)} + body);
    }
    // A PNG: the chunk after the header's.
    std::string chunk = "eXIf" + tiff;
    // What does not start as a JPEG is taken for a PNG and needs at least the 33 bytes of
    // signature and header. The chunk goes in right behind them, ahead of the pixel data; its
    // length leaves out the type, its checksum does not.
    std::string bytes;
    PutBigEndian(bytes, static_cast<std::uint32_t>(tiff.size()));
    bytes += chunk;
    PutBigEndian(bytes, Crc32(chunk));
    return picture.insert(8 + 25, bytes);
}
