// Image bytes into pictures: the header decides before any pixel is decoded.

#include <gtest/gtest.h>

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
    const std::string gif = "GIF89a" + Le16(14000) + Le16(14000) + std::string(3, '\0') + "," + Le32(0) +
                            Le16(14000) + Le16(14000) + std::string("\0\x08", 2);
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
        {"24-byte GIF, 14000 x 14000", gif, ImageCheck::Short},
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

TEST(ImageDecode, SizeLimitsAreCheckedWithoutOverflow)
{
    EXPECT_EQ(CheckImageSize(2, 2), ImageCheck::Ok);
    EXPECT_EQ(CheckImageSize(20000, 10000), ImageCheck::Ok);
    EXPECT_EQ(CheckImageSize(20000, 10001), ImageCheck::TooLarge);
    EXPECT_EQ(CheckImageSize(0x7FFFFFFF, 0x7FFFFFFF), ImageCheck::TooLarge);
    EXPECT_EQ(CheckImageSize(1, 0x7FFFFFFF), ImageCheck::TooSmall);
    EXPECT_EQ(CheckImageSize(-5, 10), ImageCheck::TooSmall);
}

TEST(ImageDecode, MessageNamesTheFile)
{
    EXPECT_NE(ImageCheckMessage(ImageCheck::TooLarge, L"bomb.png").find(L"bomb.png"), std::wstring::npos);
    EXPECT_NE(ImageCheckMessage(ImageCheck::Broken, L"bad.png").find(L"File could not be oppened"),
              std::wstring::npos);
    EXPECT_TRUE(ImageCheckMessage(ImageCheck::Ok, L"a.png").empty());
}

// Writes the fuzz seeds when BRENVIK_WRITE_IMAGE_SEEDS names a folder.
TEST(ImageDecode, WritesFuzzSeedsOnRequest)
{
    const char* folder = std::getenv("BRENVIK_WRITE_IMAGE_SEEDS");
    if (!folder)
        GTEST_SKIP() << "BRENVIK_WRITE_IMAGE_SEEDS not set";
    const std::pair<const char*, std::string> seeds[] = {{"small.png", MakePngBytes(6, 4)},
                                                         {"small.jpg", MakeJpegBytes(8, 8)},
                                                         {"small.bmp", MakeBmpBytes(5, 3)},
                                                         {"huge_header.png", MakePngHeaderOnly(60000, 60000)}};
    for (const auto& [name, bytes] : seeds)
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << bytes;
}
