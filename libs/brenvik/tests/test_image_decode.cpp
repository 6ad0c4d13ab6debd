// Image bytes into pictures: the header decides before any pixel is decoded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ImageFiles.h"
#include "brenvik/ImageDecode.h"

namespace {

ImageCheck Decode(const std::string& bytes, ReliefImage& image)
{
    return DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
}

// A whole PIC but for its packet's coding, one the decoder does not know: it
// gives up on the picture after making room for it.
std::string PicOfUnknownCoding()
{
    std::string pic = MakePicWithPackets(8, 8, 1, 8);
    pic[104 + 2] = 3;
    return pic;
}

struct FormatCase {
    const char* name;
    std::string (*make)(int, int);
    int tolerance;  // JPEG is lossy
};

} // namespace

TEST(ImageDecode, EachFormatGivesItsSizeAndPixels)
{
    const FormatCase cases[] = {{"png", MakePngBytes, 0}, {"bmp", MakeBmpBytes, 0}, {"jpeg", MakeJpegBytes, 40}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReliefImage image;
        ASSERT_EQ(Decode(c.make(7, 5), image), ImageCheck::Ok);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), 7);
        EXPECT_EQ(image.GetHeight(), 5);
        EXPECT_NEAR(image.GetRed(3, 2), (3 * 37 + 2 * 11) % 256, c.tolerance);
        EXPECT_NEAR(image.GetBlue(6, 4), (6 * 37 + 4 * 11) % 256, c.tolerance);
    }
}

TEST(ImageDecode, HostileAndUnusableInputIsRefusedWithoutAPicture)
{
    const std::string png = MakePngBytes(9, 9);
    const struct {
        const char* name;
        std::string bytes;
        ImageCheck expected;
    } cases[] = {
        {"empty", "", ImageCheck::Unknown},
        {"garbage", "this is not an image at all", ImageCheck::Unknown},
        {"one pixel wide", MakePngBytes(1, 40), ImageCheck::TooSmall},
        {"one pixel high", MakeBmpBytes(40, 1), ImageCheck::TooSmall},
        // A 33-byte file claiming 60000 x 60000: never allocated.
        {"huge header", MakePngHeaderOnly(60000, 60000), ImageCheck::TooLarge},
        {"header past 2^31", MakePngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), ImageCheck::TooLarge},
        {"known signature, broken header", std::string("\xff\xd8\xff\x00garbage", 11), ImageCheck::Broken},
        {"header without pixels", MakePngHeaderOnly(100, 100), ImageCheck::Broken},
        {"truncated", png.substr(0, png.size() / 2), ImageCheck::Broken},
        {"PIC of a coding the decoder does not know", PicOfUnknownCoding(), ImageCheck::Broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReliefImage image;
        const ImageCheck check = Decode(c.bytes, image);
        EXPECT_EQ(check, c.expected);
        EXPECT_FALSE(image.IsOk());
        EXPECT_FALSE(ImageCheckMessage(check, L"x.png").empty());
    }
}

namespace {

std::string Le16(unsigned v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {char((v >> 8) & 0xff), char(v & 0xff)}; }
std::string Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }

// A real JPEG whose frame header claims another size.
std::string JpegClaiming(unsigned width, unsigned height)
{
    std::string jpeg = MakeJpegBytes(8, 8);
    const std::size_t frame = jpeg.find("\xff\xc0");
    jpeg.replace(frame + 5, 4, Be16(height) + Be16(width));
    return jpeg;
}

// A real JPEG with one more Huffman table after its start, whose 16 counts add
// up to 272 codes, with all 272 present.
std::string JpegWithOverfullTable()
{
    std::string jpeg = MakeJpegBytes(8, 8);
    std::string table = "\xff\xc4" + Be16(2 + 17 + 272) + std::string(1, '\x00') + std::string(16, '\x11');
    for (int i = 0; i < 272; ++i)
        table += char(i & 0xff);
    return jpeg.insert(2, table);
}

// A Radiance header ended by `blank` (a line the decoder takes for an empty
// one), then `resolution` as the line of the picture's size.
std::string Radiance(const std::string& blank, const std::string& resolution)
{
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + blank + "\n" + resolution + "\n";
}

// A binary PGM whose first comment ends in a carriage return: the size after
// it is the decoder's, and a second size stands where its pixels begin.
const std::string kPgmAfterCarriageReturn = "P5 #\r16384 8192 255\n2 2 255\n" + std::string(4, '\0');
const std::string kPlainPgmOfComment = "P2 40 50 255\n#" + std::string(4100, 'c') + "\n";
// The toolkit skips the rest of a PNM's first line, and reads its numbers as
// strtoul does, into 32 bits.
const std::string kPpmOfToolkitSize = "P6 2 2 255\n4000 3000 255\n";
const std::string kPpmOfToolkitWidthBelowZero = "P6 2 2 255\n-4294963296 3000 255\n";
const std::string kPgmOfToolkitMaxvalZero = "P5 2 2 255\n2 2 0\n";

// A run-length BMP of no runs, 2800 x 2800, then 2 KB its header leaves out
// of its pixels: past the file's size it gives or, that size left 0, past an
// image size of 2 bytes.
std::string RunLengthBmpFollowedBy2Kb(bool ofImageSize)
{
    std::string bmp = MakePaddedBmp(2800, 2800, 8, 1, 0, false) + std::string(2000, '\0');
    if (ofImageSize)
        bmp.replace(2, 4, Le32(0)).replace(34, 4, Le32(2));
    return bmp;
}

std::string Repeated(const std::string& bytes, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += bytes;
    return out;
}

// Bodies of run-length ILBM files, 1024 x 2000 of one plane (256000 bytes
// unpacked, 4000 packed at best), that unpack to less than that: codes of
// 0x80 alone, literals of 2 bytes, runs of which the last passes the end.
const std::string kIlbmBodyOfNoOperations(4000, '\x80');
const std::string kIlbmBodyOfLiterals = Repeated("\x01\x40\x40", 4000);
const std::string kIlbmBodyPastItsEnd = Repeated("\x81\x40", 1999) + "\x82\x40" + "\x81\x40";
// A body whose length is all ones, which the toolkit's decoder pads to none.
const std::string kIlbmBodyOfNoLength = "BODY" + Be32(0xffffffff) + Repeated("\x81\x40", 2000);
// An uncompressed body of rows 8 pixels wide, half of them there: each row
// takes 2 bytes, the 8 pixels' bits and a byte of padding.
const std::string kIlbmRowsCutShort = "BODY" + Be32(200) + std::string(100, '\x55');

// A run-length ILBM of 16 x 16 whose second header, the one the toolkit's
// decoder takes, claims 4000 x 3000.
std::string IlbmOfTwoHeaders()
{
    const std::string large = MakeIff(4000, 3000, 1, 1, "").substr(12);
    return MakeIff(16, 16, 1, 1, large + MakeIffChunk("BODY", Repeated("\x01\x40\x40", 16)));
}

// A run-length ILBM of 16 x 16 and `planes` planes (its body one plane's
// when it has none), each row a literal of 2 bytes, its other chunks before
// the body.
std::string Ilbm16(int planes, const std::string& chunks = "")
{
    const std::string body = Repeated("\x01\x40\x40", 16 * std::size_t(std::max(planes, 1)));
    return MakeIff(16, 16, planes, 1, chunks + MakeIffChunk("BODY", body));
}

// A comment line the toolkit skips before a PPM's magic, whose bytes make the
// header of a small run-length TGA (an ID field of 35 bytes, a colour map).
std::string PpmAfterTgaComment()
{
    std::string line(2700, '\x01');
    line[0] = '#';
    line[2] = 11;
    line[7] = 8;
    line[16] = 8;
    return line + "\nP6\n4000 3000\n255\n";
}

} // namespace

// Each row is a header that claims a picture its file has no room for: the
// decoders would allocate it whole and hand on zeros, or the heap's contents.
TEST(ImageDecode, HeadersClaimingMorePixelsThanTheFileHoldsAreRefusedAtOnce)
{
    const std::string bmp = "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(4000) + Le32(3000) + Le16(1) +
                            Le16(24) + std::string(24, '\0');
    const std::string psd = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(3) + Be32(3000) + Be32(4000) + Be16(8) +
                            Be16(3) + std::string(14, '\0');
    const std::string tga = std::string("\0\0\x0a", 3) + std::string(9, '\0') + Le16(2048) + Le16(64257) +
                            std::string("\x18\0", 2) + std::string(23, '\x7f');
    const std::string gif = "GIF89a" + Le16(10000) + Le16(10000) + std::string(3, '\0') + "," + Le32(0) +
                            Le16(10000) + Le16(10000) + std::string("\0\x08", 2);
    const struct {
        const char* name;
        std::string bytes;
        ImageCheck expected;
    } cases[] = {
        {"54-byte BMP header, 4000 x 3000", bmp, ImageCheck::Short},
        {"40 bytes of PSD, 4000 x 3000", psd, ImageCheck::Short},
        {"51 bytes of Radiance HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 3000 +X 4000\n", ImageCheck::Short},
        {"PPM header, no pixels", "P6 4000 3000 255\n", ImageCheck::Short},
        {"PPM one byte short", "P6 2 2 255\n" + std::string(11, '\x40'), ImageCheck::Short},
        {"41 bytes of run-length TGA, 2048 x 64257", tga, ImageCheck::Short},
        {"24-byte GIF, 10000 x 10000", gif, ImageCheck::Short},
        {"small JPEG claiming 13832 x 8200", JpegClaiming(13832, 8200), ImageCheck::Short},
        {"JPEG Huffman table of 272 codes", JpegWithOverfullTable(), ImageCheck::Broken},
        {"PPM width past an int", "P6 400003000000 254\n", ImageCheck::Broken},
        // The size check still comes first: a header past the limit says so.
        {"PNG header past the pixel limit", MakePngHeaderOnly(60000, 60000), ImageCheck::TooLarge},
        {"PPM whole", "P6 2 2 255\n" + std::string(12, '\x40'), ImageCheck::Ok},
        {"JPEG whole", MakeJpegBytes(64, 48), ImageCheck::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        int width = 0, height = 0;
        if (c.expected != ImageCheck::Ok)
            EXPECT_EQ(ReadImageHeader(data, c.bytes.size(), width, height), c.expected);
        ReliefImage image;
        EXPECT_EQ(Decode(c.bytes, image), c.expected);
        EXPECT_EQ(image.IsOk(), c.expected == ImageCheck::Ok);
    }
    EXPECT_NE(ImageCheckMessage(ImageCheck::Short, L"short.bmp").find(L"fewer pixels than its header claims: short.bmp"),
              std::wstring::npos);
}

// Every depth and channel count of the decoder's formats: each sample must
// come from its own place in the file, never from past the decoder's buffer.
TEST(ImageDecode, EveryDepthAndChannelCountDecodesWithinItsBuffer)
{
    constexpr int width = 5, height = 3;
    const struct {
        const char* name;
        std::string bytes;
        int depth, channels;
    } cases[] = {
        {"PNG grey", MakePngSamples(width, height, 8, 1), 8, 1},
        {"PNG grey and alpha", MakePngSamples(width, height, 8, 2), 8, 2},
        {"PNG RGB", MakePngSamples(width, height, 8, 3), 8, 3},
        {"PNG RGBA", MakePngSamples(width, height, 8, 4), 8, 4},
        {"PNG grey 16", MakePngSamples(width, height, 16, 1), 16, 1},
        {"PNG grey and alpha 16", MakePngSamples(width, height, 16, 2), 16, 2},
        {"PNG RGB 16", MakePngSamples(width, height, 16, 3), 16, 3},
        {"PNG RGBA 16", MakePngSamples(width, height, 16, 4), 16, 4},
        {"PNG whose data starts with an empty IDAT", MakePngWithEmptyData(width, height), 8, 3},
        {"PGM", MakePnmSamples(width, height, 8, 1), 8, 1},
        {"PPM", MakePnmSamples(width, height, 8, 3), 8, 3},
        {"PGM 16", MakePnmSamples(width, height, 16, 1), 16, 1},
        {"PPM 16", MakePnmSamples(width, height, 16, 3), 16, 3},
        {"PSD RGB", MakePsdSamples(width, height, 8, 3), 8, 3},
        {"PSD RGBA", MakePsdSamples(width, height, 8, 4), 8, 4},
        {"PSD RGB 16", MakePsdSamples(width, height, 16, 3), 16, 3},
        {"PSD RGBA 16", MakePsdSamples(width, height, 16, 4), 16, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReliefImage image;
        ASSERT_EQ(Decode(c.bytes, image), ImageCheck::Ok);
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), height);
        const int shift = c.depth - 8;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const auto expected = [&](int channel) {
                    return TestSample(x, y, c.channels < 3 ? 0 : channel, c.depth) >> shift;
                };
                ASSERT_EQ(image.GetRed(x, y), expected(0));
                ASSERT_EQ(image.GetGreen(x, y), expected(1));
                ASSERT_EQ(image.GetBlue(x, y), expected(2));
            }
    }
}

// A PSD with translucent alpha (or further channels) decodes to the colours
// it stores, alpha dropped as for every format: black stays black, and no
// colour passes below zero on its way. The first is the 56-byte RGBA picture
// of two by two.
TEST(ImageDecode, TranslucentPsdGivesTheColoursItStores)
{
    const struct {
        const char* name;
        std::string bytes;
        int width, height, depth;
    } cases[] = {
        {"RGBA, 2 x 2", MakeTranslucentPsd(2, 2, 8, 4, false), 2, 2, 8},
        {"RGBA 16", MakeTranslucentPsd(5, 3, 16, 4, false), 5, 3, 16},
        {"RGBA, run-length coded", MakeTranslucentPsd(5, 3, 8, 4, true), 5, 3, 8},
        {"five channels, run-length coded", MakeTranslucentPsd(5, 3, 8, 5, true), 5, 3, 8},
        {"five channels 16", MakeTranslucentPsd(5, 3, 16, 5, false), 5, 3, 16},
    };
    EXPECT_EQ(cases[0].bytes.size(), 56u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReliefImage image;
        ASSERT_EQ(Decode(c.bytes, image), ImageCheck::Ok);
        ASSERT_EQ(image.GetWidth(), c.width);
        ASSERT_EQ(image.GetHeight(), c.height);
        const int shift = c.depth - 8;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const auto expected = [&](int channel) {
                    return x == 0 && y == 0 ? 0 : int(TestSample(x, y, channel, c.depth) >> shift);
                };
                ASSERT_EQ(image.GetRed(x, y), expected(0));
                ASSERT_EQ(image.GetGreen(x, y), expected(1));
                ASSERT_EQ(image.GetBlue(x, y), expected(2));
            }
    }
}

// Headers whose picture the file's pixel data cannot hold, once padding and
// fields of zero are seen through; and pictures too costly to decode from
// their header alone, whatever the compression. Each is refused before any
// decoder allocates it.
TEST(ImageDecode, PaddingZeroFieldsAndCostlyPicturesAreRefusedBeforeDecoding)
{
    const struct {
        const char* name;
        std::string bytes;
        ImageCheck expected;
        // The decoder's other refusal: Unknown hands a format it does not
        // read to the toolkit, which checks it again.
        ImageCheck otherwise = ImageCheck::Unknown;
    } cases[] = {
        {"PGM without maxval", MakePgmWithoutMaxval(10000, 10000), ImageCheck::Broken},
        {"16-byte PGM without maxval, 14000 x 14000", MakePgmWithoutMaxval(14000, 14000), ImageCheck::Broken},
        {"PGM with maxval 0", "P5 2 2 0\n" + std::string(4, '\0'), ImageCheck::Broken},
        {"PPM with maxval past 16 bits", "P6 2 2 65536\n" + std::string(24, '\0'), ImageCheck::Broken},
        {"PSD without channels", MakePsdWithoutChannels(10000, 10000), ImageCheck::Broken},
        {"GIF with a 40 KB comment, 10000 x 10000", MakeGifPaddedWithComment(10000, 10000, 40'000),
         ImageCheck::Short},
        {"JPEG with 200 KB of comments, 10000 x 10000", MakeJpegPaddedWithComments(10000, 10000, 200'000),
         ImageCheck::Short},
        {"fax TIFF of 1000 bytes, less than a bit a row, 10000 x 10000", MakeBlankTiff(10000, 10000, 3, 1000),
         ImageCheck::Short},
        {"LZW TIFF of 5 KB, 10000 x 10000", MakeBlankTiff(10000, 10000, 5, 5000), ImageCheck::Short},
        // Past what a picture may have, however the bytes are counted.
        {"GIF with a 74 KB comment, 15000 x 15000", MakeGifPaddedWithComment(15000, 15000, 74'000),
         ImageCheck::TooLarge},
        {"fax TIFF of 1.9 KB, 15000 x 15000", MakeBlankTiff(15000, 15000, 4, 0), ImageCheck::TooLarge},
        {"PSD without channels, 14000 x 14000", MakePsdWithoutChannels(14000, 14000), ImageCheck::Broken},
        // Small pictures pass, however well they compress.
        {"GIF with a comment, 50 x 50", MakeGifPaddedWithComment(50, 50, 300), ImageCheck::Ok},
        {"fax TIFF, 2000 x 2000", MakeBlankTiff(2000, 2000, 4, 0), ImageCheck::Ok},
        {"fax TIFF of 256 bytes, a bit a row, 4096 x 2048", MakeBlankTiff(4096, 2048, 4, 0), ImageCheck::Ok},
        {"fax TIFF of 255 bytes, 4096 x 2048", MakeBlankTiff(4096, 2048, 3, 255), ImageCheck::Short},
        {"TIFF whose compression is past 16 bits", MakeBlankTiff(2000, 2000, 0xffffffff, 8000), ImageCheck::Broken},
        // Palettes, colour maps, comments, gaps before the pixel offset and
        // other chunks hold no pixels: files of nothing else are short, and
        // the same files with their pixels pass.
        {"8-bit BMP whose palette is its only data, 64 x 16", MakePaddedBmp(64, 16, 8, 0, 0, false),
         ImageCheck::Short},
        {"8-bit BMP with its palette and pixels", MakePaddedBmp(64, 16, 8, 0, 0, true), ImageCheck::Ok},
        {"8-bit BMP whose pixel offset points at its palette, 64 x 16", MakePaddedBmp(64, 16, 8, 0, -1024, false),
         ImageCheck::Short},
        {"24-bit BMP with 4 KB before its pixel offset, 40 x 33", MakePaddedBmp(40, 33, 24, 0, 4000, false),
         ImageCheck::Short},
        {"24-bit BMP with 4 KB before its pixels", MakePaddedBmp(40, 33, 24, 0, 4000, true), ImageCheck::Ok},
        // Only the toolkit reads run-length BMP files.
        {"run-length BMP with 2 KB before its pixel offset, 2800 x 2800", MakePaddedBmp(2800, 2800, 8, 1, 2000, false),
         ImageCheck::Short, ImageCheck::Broken},
        {"run-length BMP with 2 KB before its runs", MakePaddedBmp(2800, 2800, 8, 1, 2000, true), ImageCheck::Ok},
        // Nor do the bytes after the runs, when the header tells where they end.
        {"run-length BMP whose colour profile is its only data, 2800 x 2800",
         MakePaddedBmp(2800, 2800, 8, 1, 0, false, 2000), ImageCheck::Short, ImageCheck::Broken},
        {"run-length BMP with 2 KB past its file size, 2800 x 2800", RunLengthBmpFollowedBy2Kb(false),
         ImageCheck::Short, ImageCheck::Broken},
        {"run-length BMP with 2 KB past its image size, 2800 x 2800", RunLengthBmpFollowedBy2Kb(true),
         ImageCheck::Short, ImageCheck::Broken},
        {"PCX whose palette is its only data, 630 x 12", MakePcx(630, 12, false), ImageCheck::Short},
        {"PCX with its rows and palette", MakePcx(630, 12, true), ImageCheck::Ok},
        {"PCX whose header gives 2 bytes a line for 630 pixels", MakePcx(630, 12, true, 2), ImageCheck::Broken},
        {"TGA whose ID field and colour map are its only data, 512 x 400",
         MakePaddedTga(512, 400, {255, 0, 1000}, false), ImageCheck::Short},
        {"TGA with ID field, colour map and pixels", MakePaddedTga(512, 400, {255, 0, 1000}, true), ImageCheck::Ok},
        {"TGA whose colour map is read from entry 4000 on, 512 x 400",
         MakePaddedTga(512, 400, {0, 4000, 1}, false), ImageCheck::Short},
        {"TGA whose developer area is its only data, 512 x 400", MakePaddedTga(512, 400, {0, 0, 0, 4000}, false),
         ImageCheck::Short},
        {"TGA with developer area and pixels", MakePaddedTga(512, 400, {0, 0, 0, 4000}, true), ImageCheck::Ok},
        // A TGA's ID field of 10 bytes and its colour map give it the first
        // bytes of a PCX, of another size.
        {"TGA that starts as a PCX does, 16384 x 8192", MakePaddedTga(16384, 8192, {10, 0, 256, 0, false}, false),
         ImageCheck::Short},
        {"XPM whose comment is its only data, 100 x 40", MakePaddedXpm(100, 40, 4000, false), ImageCheck::Short},
        {"XPM with a comment and its rows", MakePaddedXpm(100, 40, 4000, true), ImageCheck::Ok},
        // The toolkit's decoder moves all that follows a comment to take it
        // out, and after one left open or closing the file reads on among the
        // bytes it has moved.
        {"XPM of 25000 comments and its rows", MakePaddedXpm(2, 2, 0, true, 25'000), ImageCheck::TooCostly},
        {"XPM whose last comment is left open", MakePaddedXpm(2, 2, 0, true) + "/*", ImageCheck::Broken},
        {"XPM that ends in a comment", MakePaddedXpm(2, 2, 0, true) + "/* end */", ImageCheck::Broken},
        {"XPM of rows far wider than pictures are", MakePaddedXpm(400'000, 2, 0, true), ImageCheck::TooCostly},
        {"XPM of 2000 x 2000", MakePaddedXpm(2000, 2000, 0, true), ImageCheck::Ok},
        {"PGM whose comment ends in a carriage return, 16384 x 8192", kPgmAfterCarriageReturn, ImageCheck::Short},
        {"plain PGM whose comment is its only data, 40 x 50", kPlainPgmOfComment, ImageCheck::Short},
        {"plain PGM with a comment and its samples", "P2\n# grey\n2 2\n255\n1 2 3 4\n", ImageCheck::Ok},
        // The toolkit's reading of a PNM header gives another picture, which
        // the file must hold too.
        {"PPM whose second line is the toolkit's size, 4000 x 3000", kPpmOfToolkitSize, ImageCheck::Short},
        {"PPM whose toolkit width wraps round from below zero, 4000 x 3000", kPpmOfToolkitWidthBelowZero,
         ImageCheck::Short},
        {"PPM after a comment line that starts as a TGA, 4000 x 3000", PpmAfterTgaComment(), ImageCheck::Short},
        {"PGM whose toolkit maxval is 0", kPgmOfToolkitMaxvalZero, ImageCheck::Broken},
        {"Radiance HDR whose size line is padded, 100 x 100", Radiance("", "-Y 100 +X 100" + std::string(4000, ' ')),
         ImageCheck::Short},
        {"Radiance HDR with spaces before its height, 4000 x 3000",
         Radiance("", "-Y " + std::string(100, ' ') + "3000 +X 4000"), ImageCheck::Short},
        {"Radiance HDR whose header ends in a zero byte, 4000 x 3000",
         Radiance(std::string(1, '\0'), "-Y 3000 +X 4000"), ImageCheck::Short},
        {"Radiance HDR whole", Radiance("", "-Y 2 +X 2") + std::string(16, '\x40'), ImageCheck::Ok},
        {"PIC of ten packets and one run, 65535 x 10", MakePicWithPackets(65535, 10, 10, 1), ImageCheck::Short},
        {"PIC of ten packets and all their runs", MakePicWithPackets(65535, 10, 10, 100), ImageCheck::Ok},
        {"ILBM whose annotation is its only data, 1024 x 2000", MakePaddedIff(1024, 2000, 1, 4000, false),
         ImageCheck::Short},
        {"ILBM with an annotation and its body", MakePaddedIff(1024, 2000, 1, 4000, true), ImageCheck::Ok},
        // The toolkit's decoder unpacks an ILBM's body into a buffer of the
        // whole picture: what its codes leave holds no pixels.
        {"ILBM whose body is codes of 0x80, 1024 x 2000",
         MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyOfNoOperations)), ImageCheck::Short},
        {"ILBM whose body is literals of 2 bytes, 1024 x 2000",
         MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyOfLiterals)), ImageCheck::Short},
        {"ILBM whose last run passes the picture's end, 1024 x 2000",
         MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyPastItsEnd)), ImageCheck::Short},
        {"ILBM whose body's length is all ones, 1024 x 2000", MakeIff(1024, 2000, 1, 1, kIlbmBodyOfNoLength),
         ImageCheck::Short},
        {"uncompressed ILBM cut short, 8 x 100", MakeIff(8, 100, 1, 0, kIlbmRowsCutShort), ImageCheck::Short},
        {"ILBM whose second header claims 4000 x 3000", IlbmOfTwoHeaders(), ImageCheck::Short},
        // Headers the toolkit's decoder divides by zero for, takes for a
        // palette of 2^planes colours, or reads a palette for that the file
        // has not.
        {"ILBM of no planes", Ilbm16(0), ImageCheck::Broken},
        {"ILBM of no width", MakeIff(0, 16, 1, 0, MakeIffChunk("BODY", "")), ImageCheck::Broken},
        {"ILBM of 28 planes", Ilbm16(28), ImageCheck::Broken},
        {"ILBM of 24 planes without a palette", Ilbm16(24), ImageCheck::Broken},
        {"HAM ILBM of 8 planes without a palette", Ilbm16(8, MakeIffChunk("CAMG", Be32(0x800))), ImageCheck::Broken},
        {"PSD whose resources are its only data, 100 x 50", MakePaddedPsd(100, 50, 4000, false), ImageCheck::Short},
        {"PSD with resources and pixels", MakePaddedPsd(100, 50, 4000, true), ImageCheck::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(CheckImageBytes(data, c.bytes.size()), c.expected);
        if (c.expected == ImageCheck::Ok)
            continue;
        // The decoder refuses them too, each with its own message.
        ReliefImage image;
        const ImageCheck decoded = Decode(c.bytes, image);
        EXPECT_TRUE(decoded == c.expected || decoded == c.otherwise) << int(decoded);
        EXPECT_FALSE(image.IsOk());
    }
}

namespace {

// A JPEG of the given size whose frame is followed by `scans` scans of all
// three components, each of `bytes` bytes of entropy-coded data: the decoder
// passes over every block of the picture for each.
std::string JpegOfScans(unsigned width, unsigned height, int scans, std::size_t bytes)
{
    const std::string jpeg = JpegClaiming(width, height);
    const std::size_t sos = jpeg.find("\xff\xda");
    const std::size_t header = 2 + ((std::size_t(static_cast<unsigned char>(jpeg[sos + 2])) << 8) |
                                    static_cast<unsigned char>(jpeg[sos + 3]));
    const std::string scan = jpeg.substr(sos, header) + std::string(bytes, '\x55');
    return jpeg.substr(0, sos) + Repeated(scan, std::size_t(scans)) + "\xff\xd9";
}

// A picture of 1 x 1 at the corner of a screen of the given size, followed
// by `padding` bytes of LZW codes the decoder reads past the picture's end.
std::string GifOfSmallPictureOnLargeScreen(unsigned width, unsigned height, std::size_t padding)
{
    std::string out = "GIF89a" + Le16(width) + Le16(height) + std::string(3, '\0') + "," + Le32(0) + Le16(1) +
                      Le16(1) + std::string("\0\x02", 2);
    for (std::size_t left = padding; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, 255);
        out += char(n) + std::string(n, '\0');
        left -= n;
    }
    return out + std::string("\0;", 2);
}

// A white animation of `frames` pictures filling a screen of the given size,
// the first whole, each other one pixel of data.
std::string GifAnimation(int width, int height, int frames)
{
    std::string gif = MakeBlankGif(width, height);
    gif.pop_back();
    for (int i = 1; i < frames; ++i)
        gif += "," + Le32(0) + Le16(width) + Le16(height) + std::string("\0\x02\x02\x44\x01\0", 6);
    return gif + ";";
}

// A PNG of 16 x 16 whose only data is an empty IDAT without its check bytes.
std::string PngEndingInEmptyData() { return MakePngHeaderOnly(16, 16) + std::string("\0\0\0\0IDAT", 8); }

} // namespace

// Each file is read as its decoder reads it: the fill bytes it skips before a
// JPEG's start, the shorter headers it fills with zeros, a GIF's whole screen,
// the scans of a JPEG, an icon as the icon it is. Each is refused by the gate
// before any decoder allocates its picture, and the decoder refuses it the
// same way.
TEST(ImageDecode, HostileFilesAreReadAsTheirDecodersReadThem)
{
    const std::string bmp26 = "BM" + Le32(26) + Le32(0) + Le32(26) + Le32(12) + Le16(11585) + Le16(11585) + Le16(1) +
                              Le16(24);
    const std::string tga17 = std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(4000) + Le16(3000) + "\x18";
    const struct {
        const char* name;
        std::string bytes;
        ImageCheck gate;
        ImageCheck decoded;
        bool decode = true;  // false: the gate's answer alone
    } cases[] = {
        {"JPEG after fill bytes, 11585 x 11585", "\xff\xff" + JpegClaiming(11585, 11585), ImageCheck::Short,
         ImageCheck::Short},
        {"JPEG after fill bytes with a Huffman table of 272 codes", "\xff\xff" + JpegWithOverfullTable(),
         ImageCheck::Broken, ImageCheck::Broken},
        {"26-byte BMP, 11585 x 11585", bmp26, ImageCheck::Short, ImageCheck::Short},
        {"17-byte TGA, 4000 x 3000", tga17, ImageCheck::Short, ImageCheck::Short},
        {"GIF of a 1 x 1 picture on a screen of 11585 x 11585",
         GifOfSmallPictureOnLargeScreen(11585, 11585, 140'000), ImageCheck::Short, ImageCheck::Short},
        {"JPEG of 20000 scans, 2896 x 2896", JpegOfScans(2896, 2896, 20'000, 2), ImageCheck::TooCostly,
         ImageCheck::TooCostly},
        {"JPEG of 2000 scans, 11585 x 11585", JpegOfScans(11585, 11585, 2'000, 200), ImageCheck::TooCostly,
         ImageCheck::TooCostly},
        // The toolkit reads every picture of an animation.
        {"GIF of 60 pictures of 2000 x 2000", GifAnimation(2000, 2000, 60), ImageCheck::TooCostly,
         ImageCheck::TooCostly},
        {"icon holding a PNG of 16000 x 16000", MakeIconOfPng(16000, 16000, 0x80010), ImageCheck::TooLarge,
         ImageCheck::TooLarge},
        // The decoder never copies a chunk into a buffer it has not made.
        {"PNG ending in an empty IDAT without its check bytes", PngEndingInEmptyData(), ImageCheck::Ok,
         ImageCheck::Broken},
        // Real pictures of the same kinds pass the gate.
        {"JPEG of 10 scans, 2896 x 2896", JpegOfScans(2896, 2896, 10, 2000), ImageCheck::Ok, ImageCheck::Ok, false},
        {"GIF of a 1 x 1 picture on a screen of 2000 x 2000", GifOfSmallPictureOnLargeScreen(2000, 2000, 2000),
         ImageCheck::Ok, ImageCheck::Ok, false},
        // A true-colour TGA starts as a cursor file does; the toolkit, finding
        // no cursor in it, reads it as the TGA it is.
        {"GIF of 10 pictures of 2000 x 2000", GifAnimation(2000, 2000, 10), ImageCheck::Ok, ImageCheck::Ok},
        {"whole TGA of 40 x 30", std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(40) + Le16(30) +
                                     "\x18\x20" + std::string(40 * 30 * 3, '\x40'),
         ImageCheck::Ok, ImageCheck::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const ImageCheck gate = CheckImageBytes(data, c.bytes.size());
        EXPECT_EQ(gate, c.gate) << int(gate);
        // Decoding is tried only once the gate has answered as it should, so
        // that a file let through is never decoded here at its full cost.
        if (gate != c.gate || !c.decode)
            continue;
        ReliefImage image;
        const ImageCheck decoded = Decode(c.bytes, image);
        EXPECT_EQ(decoded, c.decoded) << int(decoded);
        EXPECT_EQ(image.IsOk(), decoded == ImageCheck::Ok);
    }
    EXPECT_NE(ImageCheckMessage(ImageCheck::TooCostly, L"scans.jpg").find(L"would take too long to read: scans.jpg"),
              std::wstring::npos);
}

// Pictures as ordinary programs make them, packed as tightly as their depth
// allows, and pictures larger than a relief that the image settings shrink:
// each is read at its size.
TEST(ImageDecode, TightlyPackedAndLargePicturesAreRead)
{
    const struct {
        const char* name;
        std::string bytes;
        int width, height;
        bool decode;  // false: the header alone, for a picture too costly to decode here
    } cases[] = {
        {"1-bit PNG drawing of 300 lines, 8000 x 6000", MakeOneBitPng(8000, 6000, 300), 8000, 6000, false},
        {"1-bit PNG rewritten by an optimiser, 4000 x 3000", MakeOneBitPng(4000, 3000, 0), 4000, 3000, true},
        {"white GIF sheet, 4000 x 3000", MakeBlankGif(4000, 3000), 4000, 3000, true},
        {"top-down BMP", MakeTopDownBmp(40, 30), 40, 30, true},
        {"camera frame of 151 M pixels", MakeOneBitPng(14204, 10652, 0), 14204, 10652, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        int width = 0, height = 0;
        const ImageCheck header = ReadImageHeader(data, c.bytes.size(), width, height);
        EXPECT_EQ(header, ImageCheck::Ok) << int(header);
        if (header != ImageCheck::Ok)
            continue;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        if (!c.decode)
            continue;
        ReliefImage image;
        ASSERT_EQ(Decode(c.bytes, image), ImageCheck::Ok);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
}

TEST(ImageDecode, SizeLimitsAreCheckedWithoutOverflow)
{
    EXPECT_EQ(CheckImageSize(2, 2), ImageCheck::Ok);
    // The most a picture may have: the image settings shrink it to a relief.
    EXPECT_EQ(CheckImageSize(20000, 10000), ImageCheck::Ok);
    EXPECT_EQ(CheckImageSize(20000, 10001), ImageCheck::TooLarge);
    EXPECT_EQ(CheckImageSize(0x7FFFFFFF, 0x7FFFFFFF), ImageCheck::TooLarge);
    EXPECT_EQ(CheckImageSize(1, 0x7FFFFFFF), ImageCheck::TooSmall);
    EXPECT_EQ(CheckImageSize(-5, 10), ImageCheck::TooSmall);
}

TEST(ImageDecode, MessageNamesTheFile)
{
    EXPECT_NE(ImageCheckMessage(ImageCheck::TooLarge, L"bomb.png").find(L"bomb.png"), std::wstring::npos);
    EXPECT_NE(ImageCheckMessage(ImageCheck::Broken, L"bad.png").find(L"File could not be opened"),
              std::wstring::npos);
    EXPECT_TRUE(ImageCheckMessage(ImageCheck::Ok, L"a.png").empty());
}

// Writes the fuzz seeds when BRENVIK_WRITE_IMAGE_SEEDS names a folder.
TEST(ImageDecode, WritesFuzzSeedsOnRequest)
{
    const char* folder = std::getenv("BRENVIK_WRITE_IMAGE_SEEDS");
    if (!folder)
        GTEST_SKIP() << "BRENVIK_WRITE_IMAGE_SEEDS not set";
    const std::pair<const char*, std::string> seeds[] = {
        {"small.png", MakePngBytes(6, 4)},
        {"small.jpg", MakeJpegBytes(8, 8)},
        {"small.bmp", MakeBmpBytes(5, 3)},
        {"huge_header.png", MakePngHeaderOnly(60000, 60000)},
        {"pgm_16_bit.pgm", MakePnmSamples(2, 2, 16, 1)},
        {"ppm_16_bit.ppm", MakePnmSamples(3, 2, 16, 3)},
        {"png_16_bit_grey_alpha.png", MakePngSamples(3, 2, 16, 2)},
        {"psd_16_bit_rgba.psd", MakePsdSamples(3, 2, 16, 4)},
        {"psd_translucent_run_length.psd", MakeTranslucentPsd(3, 2, 8, 5, true)},
        {"png_empty_idat.png", MakePngWithEmptyData(5, 3)},
        {"pgm_without_maxval.pgm", MakePgmWithoutMaxval(14000, 14000)},
        {"psd_without_channels.psd", MakePsdWithoutChannels(14000, 14000)},
        {"gif_comment_padded.gif", MakeGifPaddedWithComment(3000, 3000, 4000)},
        {"jpeg_comment_padded.jpg", MakeJpegPaddedWithComments(3000, 3000, 18000)},
        {"tiff_fax_14000_square.tif", MakeBlankTiff(14000, 14000, 4, 0)},
        {"tiff_lzw_10000_square.tif", MakeBlankTiff(10000, 10000, 5, 5000)},
        {"tiff_compression_past_16_bits.tif", MakeBlankTiff(2000, 2000, 0xffffffff, 8000)},
        {"bmp_palette_only.bmp", MakePaddedBmp(64, 16, 8, 0, 0, false)},
        {"bmp_offset_at_palette.bmp", MakePaddedBmp(64, 16, 8, 0, -1024, false)},
        {"bmp_gap_before_pixels.bmp", MakePaddedBmp(40, 33, 24, 0, 4000, false)},
        {"bmp_run_length_gap_only.bmp", MakePaddedBmp(2800, 2800, 8, 1, 2000, false)},
        {"bmp_run_length_profile_only.bmp", MakePaddedBmp(2800, 2800, 8, 1, 0, false, 2000)},
        {"bmp_run_length_past_file_size.bmp", RunLengthBmpFollowedBy2Kb(false)},
        {"bmp_run_length_past_image_size.bmp", RunLengthBmpFollowedBy2Kb(true)},
        {"pcx_palette_only.pcx", MakePcx(630, 12, false)},
        {"pcx_lines_short_of_width.pcx", MakePcx(630, 12, true, 2)},
        {"tga_id_and_colour_map_only.tga", MakePaddedTga(512, 400, {255, 0, 1000}, false)},
        {"tga_colour_map_from_entry_4000.tga", MakePaddedTga(512, 400, {0, 4000, 1}, false)},
        {"tga_developer_area_only.tga", MakePaddedTga(512, 400, {0, 0, 0, 4000}, false)},
        {"tga_starting_as_pcx.tga", MakePaddedTga(16384, 8192, {10, 0, 256, 0, false}, false)},
        {"xpm_comment_only.xpm", MakePaddedXpm(100, 40, 4000, false)},
        {"xpm_25000_comments.xpm", MakePaddedXpm(2, 2, 0, true, 25'000)},
        {"xpm_comment_left_open.xpm", MakePaddedXpm(2, 2, 0, true) + "/*"},
        {"xpm_ending_in_comment.xpm", MakePaddedXpm(2, 2, 0, true) + "/* end */"},
        {"xpm_wide_rows.xpm", MakePaddedXpm(30'000, 2, 0, true)},
        {"pgm_comment_carriage_return.pgm", kPgmAfterCarriageReturn},
        {"pgm_plain_comment_only.pgm", kPlainPgmOfComment},
        {"ppm_toolkit_size_on_second_line.ppm", kPpmOfToolkitSize},
        {"ppm_toolkit_width_below_zero.ppm", kPpmOfToolkitWidthBelowZero},
        {"ppm_after_tga_comment.ppm", PpmAfterTgaComment()},
        {"pgm_toolkit_maxval_zero.pgm", kPgmOfToolkitMaxvalZero},
        {"hdr_padded_size_line.hdr", Radiance("", "-Y 100 +X 100" + std::string(4000, ' '))},
        {"hdr_spaces_before_height.hdr", Radiance("", "-Y " + std::string(100, ' ') + "3000 +X 4000")},
        {"hdr_zero_byte_header_end.hdr", Radiance(std::string(1, '\0'), "-Y 3000 +X 4000")},
        {"pic_packets_and_one_run.pic", MakePicWithPackets(65535, 10, 10, 1)},
        {"iff_annotation_only.iff", MakePaddedIff(1024, 2000, 1, 4000, false)},
        {"iff_body_of_0x80_codes.iff", MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyOfNoOperations))},
        {"iff_body_of_literals.iff", MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyOfLiterals))},
        {"iff_run_past_picture.iff", MakeIff(1024, 2000, 1, 1, MakeIffChunk("BODY", kIlbmBodyPastItsEnd))},
        {"iff_body_length_all_ones.iff", MakeIff(1024, 2000, 1, 1, kIlbmBodyOfNoLength)},
        {"iff_rows_cut_short.iff", MakeIff(8, 100, 1, 0, kIlbmRowsCutShort)},
        {"iff_second_header.iff", IlbmOfTwoHeaders()},
        {"iff_no_planes.iff", Ilbm16(0)},
        {"iff_no_width.iff", MakeIff(0, 16, 1, 0, MakeIffChunk("BODY", ""))},
        {"iff_28_planes.iff", Ilbm16(28)},
        {"iff_24_planes_without_palette.iff", Ilbm16(24)},
        {"iff_ham8_without_palette.iff", Ilbm16(8, MakeIffChunk("CAMG", Be32(0x800)))},
        {"psd_resources_only.psd", MakePaddedPsd(100, 50, 4000, false)},
        {"pic_unknown_coding.pic", PicOfUnknownCoding()},
        {"jpeg_fill_bytes_before_start.jpg", "\xff\xff" + JpegClaiming(11585, 11585)},
        {"jpeg_fill_bytes_overfull_table.jpg", "\xff\xff" + JpegWithOverfullTable()},
        {"bmp_26_byte_header.bmp", "BM" + Le32(26) + Le32(0) + Le32(26) + Le32(12) + Le16(11585) + Le16(11585) +
                                       Le16(1) + Le16(24)},
        {"tga_17_bytes.tga", std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(4000) + Le16(3000) + "\x18"},
        {"gif_small_picture_large_screen.gif", GifOfSmallPictureOnLargeScreen(11585, 11585, 140'000)},
        {"jpeg_2000_scans.jpg", JpegOfScans(2896, 2896, 2'000, 2)},
        {"icon_of_large_png.ico", MakeIconOfPng(16000, 16000, 64)},
        {"png_empty_idat_cut_short.png", PngEndingInEmptyData()},
        {"gif_blank_sheet.gif", MakeBlankGif(400, 300)},
        {"gif_animation_of_many_pictures.gif", GifAnimation(200, 200, 5'001)},
        {"png_one_bit.png", MakeOneBitPng(400, 300, 30)},
        {"bmp_top_down.bmp", MakeTopDownBmp(5, 3)},
        {"bmp_run_length_4_bits.bmp", MakePaddedBmp(40, 30, 4, 2, 0, true)},
    };
    for (const auto& [name, bytes] : seeds)
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << bytes;
}
