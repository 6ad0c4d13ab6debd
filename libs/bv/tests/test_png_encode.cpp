/*
 * Encodes made-up pictures and reads the bytes back with a small PNG decoder written here, so the
 * encoder is judged by the format and not by its own code. Picture makes the pixels, EncodePng or
 * EncodePngRows turns them into a file in a string, and Decoded walks the chunks, inflates the
 * data with zlib and undoes the row filters. The other tests cover the compressed size, rows
 * supplied one at a time, and the callback that can stop the work. Only bv::Crc32Update is shared
 * with the library on the reading side.
 */
#include "bv/PngEncode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "bv/crc32.h"

namespace png_encode_test {

// Reads four bytes, highest first: 00 00 01 2C gives 300. The cast to unsigned char comes before
// the widening because a signed char of 0x89 would extend to 0xFFFFFF89 and spoil the upper bytes.
// The caller must make sure that four bytes are there.
std::uint32_t Big32(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

// The pixels a reader of the format finds in the bytes (8-bit grey or RGB,
// not interlaced), every chunk's CRC checked; empty when anything is wrong.
std::vector<unsigned char> Decoded(const std::string& png, int& width, int& height, int& channels)
{
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0)
        return {};
    std::string data;
    bool ended = false;
    // A chunk takes 12 bytes besides its body: length, type and CRC, four each. The condition
    // makes the length and type readable before the body's end is checked.
    for (std::size_t at = 8; at + 12 <= png.size() && !ended;) {
        const std::size_t length = Big32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size())
            return {};
        std::uint32_t crc = 0;
        // The CRC covers the type and the body but not the length, hence the start at 4 and the 4
        // extra bytes.
        bv::Crc32Update(crc, png.data() + at + 4, 4 + length);
        if (crc != Big32(png, at + 8 + length))
            return {};
        const std::string body = png.substr(at + 8, length);
        if (type == "IHDR") {
            width = int(Big32(body, 0));
            height = int(Big32(body, 4));
            channels = body[9] == 0 ? 1 : body[9] == 2 ? 3 : 0;
            if (body[8] != 8 || channels == 0 || body[12] != 0)
                return {};
        } else if (type == "IDAT") {
            // The IDAT bodies together form one zlib stream that may be cut at any byte, so they
            // are joined before inflating.
            data += body;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    const std::size_t stride = std::size_t(width) * std::size_t(channels);
    // Each row is preceded by one byte naming its filter. A picture 37 wide and 5 high in RGB has
    // a stride of 111 and so inflates to 112 * 5 = 560 bytes.
    std::vector<unsigned char> raw((stride + 1) * std::size_t(height));
    // Holds the room available on the way into uncompress and the bytes written on the way out;
    // comparing it afterwards catches a stream that is too short.
    uLongf rawSize = uLongf(raw.size());
    if (!ended ||
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size())) != Z_OK ||
        rawSize != raw.size())
        return {};
    std::vector<unsigned char> pixels(stride * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = raw.data() + std::size_t(y) * (stride + 1);
        unsigned char* out = pixels.data() + std::size_t(y) * stride;
        // Points into the restored pixels and not the filtered input, since the predictions are
        // made from finished values. Rows must therefore be undone from the top down.
        const unsigned char* up = y > 0 ? out - stride : nullptr;
        if (in[0] > 4)
            return {};
        for (std::size_t k = 0; k < stride; ++k) {
            const bool left = k >= std::size_t(channels);
            // The same channel of the pixel to the left, above, and above left; neighbours outside
            // the picture count as 0.
            const int a = left ? out[k - channels] : 0, b = up ? up[k] : 0, c = up && left ? up[k - channels] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Takes the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10,
            // b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is chosen.
            // Another tie order would decode some rows wrongly.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const int predictions[5] = {0, a, b, (a + b) / 2, paeth};
            // The sum wraps at 256: a stored 250 with a prediction of 10 gives 4. The check of
            // in[0] above keeps the index within the five predictions.
            out[k] = static_cast<unsigned char>(in[k + 1] + predictions[in[0]]);
        }
    }
    return pixels;
}

// Pictures whose rows each favour another of the format's filters: flat,
// ramps across and down, curves that wrap round, a smooth slope, noise.
std::vector<unsigned char> Picture(const std::string& kind, int width, int height, int channels)
{
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = 0;
                if (kind == "flat")
                    v = 77;
                else if (kind == "across")
                    v = x * 3 + c;
                else if (kind == "down")
                    v = y * 5 + c * 40;
                else if (kind == "curve")
                    v = (x * x + y * y * 3 + c * 17) / 7;
                else if (kind == "smooth")
                    v = (x + 2 * y) / 8 + c;
                else
                    v = int(random() % 256);
                // Values beyond 255 wrap here: "across" reaches 258 at x = 86 in the first
                // channel, which is stored as 2.
                pixels[(std::size_t(y) * width + x) * channels + c] = static_cast<unsigned char>(v);
            }
    return pixels;
}

TEST(PngEncode, EveryPictureReadsBackAsWritten)
{
    const struct {
        const char* kind;
        int width, height, channels;
    } cases[] = {{"flat", 1, 1, 1},   {"noise", 1, 1, 3},   {"across", 37, 5, 3}, {"down", 3, 41, 1},
                 {"curve", 64, 48, 3}, {"noise", 129, 77, 1}, {"noise", 300, 211, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.channels));
        const auto pixels = Picture(c.kind, c.width, c.height, c.channels);
        std::string png;
        ASSERT_TRUE(EncodePng(pixels.data(), c.width, c.height, c.channels, png));
        int width = 0, height = 0, channels = 0;
        // Decoded gives an empty list on any fault, and none of these pictures is empty, so a
        // malformed file cannot pass as equal.
        EXPECT_EQ(Decoded(png, width, height, channels), pixels);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(channels, c.channels);
    }
}

// A smooth picture, as a relief's mostly is, is compressed to a small part
// of its pixels.
TEST(PngEncode, ASmoothPictureIsSmall)
{
    const auto pixels = Picture("smooth", 400, 300, 3);
    std::string png;
    ASSERT_TRUE(EncodePng(pixels.data(), 400, 300, 3, png));
    // The pixels take 400 * 300 * 3 = 360000 bytes, so the file must stay under 18000.
    EXPECT_LT(png.size(), pixels.size() / 20);
}

// Rows made as they are asked for give the same file as the whole picture,
// and the caller is asked before each row with the share done.
TEST(PngEncode, RowsMadeOnRequestAndTheAsksBetweenThem)
{
    const int width = 50, height = 40;
    const auto pixels = Picture("curve", width, height, 3);
    std::string whole, rows;
    ASSERT_TRUE(EncodePng(pixels.data(), width, height, 3, whole));
    std::vector<unsigned char> row(std::size_t(width) * 3);
    std::vector<int> made;
    std::vector<double> asked;
    ASSERT_TRUE(EncodePngRows(
        width, height, 3,
        [&](int y) {
            made.push_back(y);
            // One buffer serves for all the rows, so the encoder must be done with a row, or have
            // copied it, before it asks for the next; otherwise the result would differ from the
            // whole picture's.
            std::copy(pixels.begin() + std::ptrdiff_t(y) * width * 3, pixels.begin() + std::ptrdiff_t(y + 1) * width * 3,
                      row.begin());
            return row.data();
        },
        rows, [&](double share) {
            asked.push_back(share);
            return true;
        }));
    EXPECT_EQ(rows, whole);
    ASSERT_EQ(made.size(), std::size_t(height));
    ASSERT_EQ(asked.size(), std::size_t(height));
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(made[std::size_t(y)], y);
        // The share is counted before the row is made: it starts at 0 and ends at 39/40 = 0.975,
        // so a caller showing progress does not see 1 from here.
        EXPECT_DOUBLE_EQ(asked[std::size_t(y)], double(y) / height);
    }
}

// A stop at any row ends the encoding there with no bytes, whichever row it
// comes at; unusable sizes give none either.
TEST(PngEncode, AStopOrUnusableSizesGiveNoBytes)
{
    const int width = 20, height = 30;
    const auto pixels = Picture("noise", width, height, 3);
    for (const int stopRow : {0, 1, 15, height - 1}) {
        SCOPED_TRACE(stopRow);
        // Text put in beforehand shows that a failed call clears the output and does not just
        // leave it alone.
        std::string png = "earlier";
        int asks = 0;
        EXPECT_FALSE(EncodePng(pixels.data(), width, height, 3, png, [&](double share) {
            ++asks;
            // For stopRow 15 the asks with 0/30 to 14/30 say go on and the one with 15/30 says
            // stop, which makes 16 asks.
            return share < double(stopRow) / height;
        }));
        EXPECT_TRUE(png.empty());
        EXPECT_EQ(asks, stopRow + 1) << "asked on after it said stop";
    }
    const struct {
        int width, height, channels;
    } unusable[] = {{0, 5, 3}, {5, 0, 1}, {-1, 5, 3}, {5, 5, 2}, {5, 5, 4}};
    for (const auto& u : unusable) {
        std::string png = "earlier";
        EXPECT_FALSE(EncodePng(pixels.data(), u.width, u.height, u.channels, png));
        EXPECT_TRUE(png.empty());
    }
    std::string png;
    EXPECT_FALSE(EncodePng(nullptr, 5, 5, 3, png));
}

}  // namespace png_encode_test
