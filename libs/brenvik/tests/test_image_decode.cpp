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
