// A picture is seen as its Exif orientation says. The oracle is the tag's own
// definition: for each value, the sides of the view that the stored first row
// and first column are; from them, where each stored quadrant is seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ImageFiles.h"
#include "brenvik/ImageDecode.h"

namespace {

enum Side { Top, Bottom, Left, Right };

// Exif 2.3, tag 0x0112: "the 0th row is the visual <row>, the 0th column is
// the visual <column>".
struct Definition {
    int value;
    Side row, column;
};
const Definition kDefinitions[] = {
    {1, Top, Left}, {2, Top, Right}, {3, Bottom, Right}, {4, Bottom, Left},
    {5, Left, Top}, {6, Right, Top}, {7, Right, Bottom}, {8, Left, Bottom},
};

// The view corner ("TL", "TR", "BL", "BR") where the stored quadrant of the
// given stored row half (0 top, 1 bottom) and column half is seen.
std::string SeenAt(const Definition& d, int rowHalf, int columnHalf)
{
    // A stored row half lies near the side of the first row (0) or away from
    // it (1); so does a column half for the first column's side.
    const auto near = [](Side side, int half) {
        const Side opposite[] = {Bottom, Top, Right, Left};
        return half == 0 ? side : opposite[side];
    };
    const Side a = near(d.row, rowHalf), b = near(d.column, columnHalf);
    const bool top = a == Top || b == Top;
    const bool left = a == Left || b == Left;
    return std::string(top ? "T" : "B") + (left ? "L" : "R");
}

// The stored quadrants' colours, in stored row then column order.
const unsigned char kColours[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};

void ExpectSeen(const ReliefImage& image, const std::string& corner, const unsigned char* colour)
{
    const int x = corner[1] == 'L' ? image.GetWidth() / 4 : image.GetWidth() * 3 / 4;
    const int y = corner[0] == 'T' ? image.GetHeight() / 4 : image.GetHeight() * 3 / 4;
    EXPECT_LE(std::abs(image.GetRed(x, y) - colour[0]), 8) << corner;
    EXPECT_LE(std::abs(image.GetGreen(x, y) - colour[1]), 8) << corner;
    EXPECT_LE(std::abs(image.GetBlue(x, y) - colour[2]), 8) << corner;
}

// Three entries counted, the third past the block's end, and the tag in none.
std::string EntryPastTheBlock(std::string bytes, std::size_t tiff)
{
    bytes.replace(tiff + 8, 2, std::string("\x03\x00", 2));
    bytes.replace(tiff + 22, 2, std::string("\x0f\x01", 2));
    return bytes;
}

ReliefImage DecodeOriented(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    ReliefImage image;
    if (DecodeImage(data, bytes.size(), image) != ImageCheck::Ok)
        return {};
    return OrientImage(image, ReadImageOrientation(data, bytes.size()));
}

} // namespace

TEST(ImageOrientation, EveryValueShowsTheStoredCornersWhereTheTagSays)
{
    // Wider than high, so that a turn shows in the sides too.
    const int width = 48, height = 32;
    const std::string jpeg = MakeQuadrantJpeg(width, height), png = MakeQuadrantPng(width, height);
    for (const Definition& d : kDefinitions)
        for (const bool bigEndian : {false, true})
            for (const std::string* picture : {&jpeg, &png}) {
                SCOPED_TRACE(::testing::Message() << "orientation " << d.value << (bigEndian ? " MM " : " II ")
                                                  << (picture == &jpeg ? "JPEG" : "PNG"));
                const std::string bytes = WithExifOrientation(*picture, d.value, bigEndian);
                ASSERT_EQ(ReadImageOrientation(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                          d.value);
                const ReliefImage seen = DecodeOriented(bytes);
                ASSERT_TRUE(seen.IsOk());
                const bool turned = d.row == Left || d.row == Right;
                EXPECT_EQ(seen.GetWidth(), turned ? height : width);
                EXPECT_EQ(seen.GetHeight(), turned ? width : height);
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 2; ++c)
                        ExpectSeen(seen, SeenAt(d, r, c), kColours[r][c]);
            }
}

// The block is outside input: a tag it cannot hold, a count or an offset past
// its end, a value outside 1 to 8 or of another type leaves the picture as
// stored, and no byte past the file is read (the sanitizer builds watch).
TEST(ImageOrientation, ABrokenOrMissingTagLeavesThePictureAsStored)
{
    const std::string jpeg = MakeQuadrantJpeg(16, 8);
    const std::string whole = WithExifOrientation(jpeg, 6, false);
    const std::size_t tiff = whole.find(std::string("Exif\0\0", 6)) + 6;
    const auto orientation = [](const std::string& bytes) {
        return ReadImageOrientation(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    const auto with = [&](std::size_t at, const std::string& bytes) {
        std::string broken = whole;
        broken.replace(at, bytes.size(), bytes);
        return broken;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no Exif", jpeg},
        {"value 9", with(tiff + 10 + 12 + 8, std::string("\x09\x00", 2))},
        {"value 0", with(tiff + 10 + 12 + 8, std::string("\x00\x00", 2))},
        {"a LONG, not a SHORT", with(tiff + 10 + 12 + 2, std::string("\x04\x00", 2))},
        {"two values", with(tiff + 10 + 12 + 4, std::string("\x02\x00\x00\x00", 4))},
        {"directory past the block", with(tiff + 4, std::string("\xf0\xff\x00\x00", 4))},
        {"directory at the block's last byte", with(tiff + 4, std::string("\x25\x00\x00\x00", 4))},
        {"an entry past the block before the tag", EntryPastTheBlock(whole, tiff)},
        {"no byte order", with(tiff, "XX")},
        {"segment longer than the file", with(2 + 2, std::string("\xff\xff", 2))},
        {"cut inside the directory", whole.substr(0, tiff + 14)},
        {"cut inside the segment's header", whole.substr(0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orientation(c.bytes), 1);
    }
    // A picture without the tag is the decoded one, pixel for pixel.
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    ReliefImage stored;
    ASSERT_EQ(DecodeImage(data, jpeg.size(), stored), ImageCheck::Ok);
    const ReliefImage seen = OrientImage(stored, orientation(jpeg));
    EXPECT_TRUE(seen.SharesPixelsWith(stored));
}
