// Every way the program reads a picture file: as a relief, as one of its own
// pictures or as a texture. A hostile header is refused before any decoder
// sees it, whichever format and compression it uses; sound files still read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AppFolders.h"
#include "ImageFiles.h"
#include "ToolkitImageLoad.h"
#include "bv/str.h"
#include "ImageFileLoad.h"
#include "bv/progress.h"
#include "commands/ImageWorkerLoad.h"
#include "temp_dir.h"

TEST(ToolkitImageLoad, HostileFilesAreRefusedOnEveryPathAndSoundOnesRead)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "img");
    const struct {
        const char* file;
        std::string bytes;
        const wchar_t* message;  // empty: the file reads
    } cases[] = {
        {"fax_10000.tif", MakeBlankTiff(10000, 10000, 3, 1000), L"fewer pixels than its header claims"},
        {"fax_15000.tif", MakeBlankTiff(15000, 15000, 4, 0), L"too many pixels"},
        {"lzw_10000.tif", MakeBlankTiff(10000, 10000, 5, 5000), L"fewer pixels than its header claims"},
        {"no_maxval.pgm", MakePgmWithoutMaxval(10000, 10000), L"File could not be opened"},
        {"no_channels.psd", MakePsdWithoutChannels(10000, 10000), L"File could not be opened"},
        {"comment.gif", MakeGifPaddedWithComment(10000, 10000, 40'000), L"fewer pixels than its header claims"},
        {"comments.jpg", MakeJpegPaddedWithComments(10000, 10000, 200'000), L"fewer pixels than its header claims"},
        // 2 x 2 to our decoder, 4000 x 3000 to the toolkit's.
        {"two_sizes.ppm", "P6 2 2 255\n4000 3000 255\n", L"fewer pixels than its header claims"},
        // The toolkit reads an icon as the icon it is, whatever else its header passes for.
        {"large_png.ico", MakeIconOfPng(16000, 16000, 64), L"too many pixels"},
        // The toolkit measures the rest of a row for each pixel it reads.
        {"large.xpm", MakePaddedXpm(8000, 6000, 0, true), L"would take too long to read"},
        {"fax_2000.tif", MakeBlankTiff(2000, 2000, 4, 0), L""},
        {"deep.pgm", MakePnmSamples(5, 3, 16, 1), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(std::string("img/") + c.file, c.bytes);
        const std::wstring path = ToWide(dir / (std::string("img/") + c.file));
        const bool loads = std::wstring(c.message).empty();
        ReliefImage image;
        std::wstring message;
        EXPECT_EQ(LoadImageFile(path, image, message), loads);
        EXPECT_EQ(image.IsOk(), loads);
        if (!loads) {
            EXPECT_NE(message.find(c.message), std::wstring::npos) << ToUtf8(message);
            EXPECT_NE(message.find(ToWide(c.file)), std::wstring::npos) << ToUtf8(message);
            // The program's own pictures and textures go through the same checks.
            EXPECT_FALSE(LoadCheckedImageFile(path).IsOk());
        }
    }
    const std::wstring saved = GetAppDir();
    SetAppDir(ToWide(dir.path().string() + "/"));
    EXPECT_FALSE(LoadImage("fax_10000.tif").IsOk());
    const wxImage blank = LoadImage("fax_2000.tif");
    SetAppDir(saved);
    ASSERT_TRUE(blank.IsOk());
    EXPECT_EQ(blank.GetWidth(), 2000);
    EXPECT_EQ(blank.GetHeight(), 2000);
}

namespace {

// A JPEG of 64 x 48, its left half black, coded arithmetically: our decoder
// does not read that coding, the toolkit's does.
const std::string kArithmeticJpeg(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43"
    "\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04\x04\x05\x0a\x07"
    "\x07\x06\x08\x0c\x0a\x0c\x0c\x0b\x0a\x0b\x0b\x0d\x0e\x12\x10\x0d\x0e\x11\x0e\x0b\x0b\x10\x16\x10"
    "\x11\x13\x14\x15\x15\x15\x0c\x0f\x17\x18\x16\x14\x18\x12\x14\x15\x14\xff\xdb\x00\x43\x01\x03\x04"
    "\x04\x05\x04\x05\x09\x05\x05\x09\x14\x0d\x0b\x0d\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\xff\xc9\x00\x11\x08\x00\x30\x00\x40\x03"
    "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xcc\x00\x0a\x00\x10\x10\x05\x01\x10\x11\x05\xff\xda\x00"
    "\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\xff\x00\xee\xdd\x7d\xfe\xc5\xac\x16\x44\xaa\xf9\x64"
    "\xbe\x76\xb5\x04\x51\x80\xff\xd9",
    224);

} // namespace

// Pictures as ordinary programs write them, packed as tightly as their depth
// allows or in a kind only the toolkit reads, and files larger than the
// program's own pictures: each opens at its size. (The other tightly packed
// kinds are read in the decoder's own tests.)
TEST(ToolkitImageLoad, RealPicturesOpenAtTheirSizeWhicheverDecoderReadsThem)
{
    TempDir dir;
    const struct {
        const char* file;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"optimised.png", MakeOneBitPng(4000, 3000, 0), 4000, 3000},
        {"a4_scan.tif", MakeBlankTiff(2480, 3508, 4, 0), 2480, 3508},
        {"top_down.bmp", MakeTopDownBmp(40, 30), 40, 30},
        {"rle8.bmp", MakePaddedBmp(4000, 3000, 8, 1, 0, true), 4000, 3000},
        {"rle4.bmp", MakePaddedBmp(400, 300, 4, 2, 0, true), 400, 300},
        {"arithmetic.jpg", kArithmeticJpeg, 64, 48},
        {"photo.tif", MakeRawTiff(2400, 2400, 3), 2400, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(c.file, c.bytes);
        ReliefImage image;
        std::wstring message;
        EXPECT_TRUE(LoadImageFile(ToWide(dir / c.file), image, message)) << ToUtf8(message);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
    // The arithmetic coding's pixels, not a picture of zeros.
    ReliefImage image;
    std::wstring message;
    ASSERT_TRUE(LoadImageFile(ToWide(dir / "arithmetic.jpg"), image, message));
    EXPECT_LT(image.GetRed(2, 20), 40);
    EXPECT_GT(image.GetRed(61, 20), 215);
}

// XPM pictures, read from their strings: rows longer than all the text before
// them, and comments between the lines, one holding a string and one just
// before a row. Each gives its own pixels on every path; one with fewer rows
// than its values ask for is refused.
TEST(ToolkitImageLoad, XpmPicturesReadWithTheirOwnPixels)
{
    const std::string row0 = std::string(20, 'a') + std::string(20, 'b');
    const std::string row1 = std::string(10, 'b') + std::string(30, 'a');
    const std::string plain = "/* XPM */\nstatic char*x[]={\n\"40 2 2 1\",\n\"a c #000000\",\n\"b c #FFFFFF\",\n\"" +
                              row0 + "\",\n\"" + row1 + "\"};\n";
    const std::string commented = "/* XPM */\nstatic char*x[]={\n/* values */\"40 2 2 1\",\n\"a c #000000\",/* a\n"
                                  "\"b c #0000FF\" */\"b c #FFFFFF\",\n/**/\"" + row0 + "\",\n\"" + row1 +
                                  "\", /* the end */\n};\n";
    // Two rows holding the bytes of three.
    const std::string shortRows = "/* XPM */\nstatic char*x[]={\n\"40 3 2 1\",\n\"a c #000000\",\n\"b c #FFFFFF\",\n\"" +
                                  row0 + row0 + "\",\n\"" + row1 + row1 + "\"};\n";
    TempDir dir;
    dir.Write("plain.xpm", plain);
    dir.Write("commented.xpm", commented);
    dir.Write("short.xpm", shortRows);
    for (const char* file : {"plain.xpm", "commented.xpm"}) {
        SCOPED_TRACE(file);
        const std::wstring path = ToWide(dir / file);
        ReliefImage relief;
        std::wstring message;
        ASSERT_TRUE(LoadImageFile(path, relief, message)) << ToUtf8(message);
        const wxImage image = LoadCheckedImageFile(path);
        ASSERT_TRUE(image.IsOk());
        ASSERT_EQ(relief.GetWidth(), 40);
        ASSERT_EQ(relief.GetHeight(), 2);
        ASSERT_EQ(image.GetWidth(), 40);
        ASSERT_EQ(image.GetHeight(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 40; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const int grey = (y == 0 ? row0 : row1)[x] == 'a' ? 0 : 255;
                ASSERT_EQ(relief.GetRed(x, y), grey);
                ASSERT_EQ(relief.GetBlue(x, y), grey);
                ASSERT_EQ(image.GetRed(x, y), grey);
                ASSERT_EQ(image.GetBlue(x, y), grey);
            }
    }
    ReliefImage relief;
    std::wstring message;
    EXPECT_FALSE(LoadImageFile(ToWide(dir / "short.xpm"), relief, message));
    EXPECT_NE(message.find(L"short.xpm"), std::wstring::npos) << ToUtf8(message);
    EXPECT_FALSE(LoadCheckedImageFile(ToWide(dir / "short.xpm")).IsOk());
}

namespace {

std::string Le(std::uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

// The colour of pixel (x, y), counted from the picture's top.
unsigned char Channel(int x, int y, int c) { return static_cast<unsigned char>((x * 29 + y * 53 + c * 71) % 256); }

// A bottom-up BMP of 16 (5-6-5 bit fields, its masks after a 40-byte
// header), 24 or 32 bits a pixel, with a header of `header` bytes,
// `colours` palette entries after it and `gap` bytes before the pixels, at
// the header's offset. At 16 bits every channel is 0 or 255, which five or
// six bits hold exactly.
std::string DeepBmp(int width, int height, int bits, std::uint32_t header, int colours, int gap)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bits / 8 + 3) / 4 * 4;
    const bool fields = bits == 16;
    const std::uint32_t masks = fields && header == 40 ? 12 : 0;
    const std::uint32_t offset = 14 + header + masks + 4 * colours + gap;
    std::string info = Le(header, 4) + Le(width, 4) + Le(height, 4) + Le(1, 2) + Le(bits, 2) + Le(fields ? 3 : 0, 4) +
                       Le(rowBytes * height, 4) + Le(2835, 4) + Le(2835, 4) + Le(colours, 4) + Le(0, 4);
    const std::string maskBytes = Le(0xf800, 4) + Le(0x07e0, 4) + Le(0x001f, 4);
    if (fields && header > 40)
        info += maskBytes;
    info.resize(header, '\0');
    if (masks)
        info += maskBytes;
    std::string pixels;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            if (fields) {
                const unsigned r = Channel(x, y, 0) & 0x80 ? 31 : 0, g = Channel(x, y, 1) & 0x80 ? 63 : 0,
                               b = Channel(x, y, 2) & 0x80 ? 31 : 0;
                row += Le(r << 11 | g << 5 | b, 2);
                continue;
            }
            for (int c = 2; c >= 0; --c)
                row.push_back(static_cast<char>(Channel(x, y, c)));
            if (bits == 32)
                row.push_back('\0');
        }
        row.resize(rowBytes, '\0');
        pixels += row;
    }
    std::string palette;
    for (int i = 0; i < colours; ++i)
        palette += std::string{char(i), char(255 - i), char(i / 2), 0};
    return "BM" + Le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + Le(0, 4) + Le(offset, 4) + info +
           palette + std::string(gap, 'g') + pixels;
}

// An OS/2 BMP (12-byte header) of 8 bits a pixel whose palette holds
// `colours` entries of three bytes; its pixel (x, y) is index (x + y) % colours.
std::string Os2Bmp8(int width, int height, int colours)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
    const std::uint32_t offset = 14 + 12 + 3 * colours;
    std::string pixels;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row.push_back(static_cast<char>((x + y) % colours));
        row.resize(rowBytes, '\0');
        pixels += row;
    }
    std::string palette;
    for (int i = 0; i < colours; ++i)
        palette += std::string{char(i), char(2 * i), char(255 - i)};
    return "BM" + Le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + Le(0, 4) + Le(offset, 4) + Le(12, 4) +
           Le(width, 2) + Le(height, 2) + Le(1, 2) + Le(8, 2) + palette + pixels;
}

} // namespace

// Bitmaps the format allows that one decoder refuses: a colour table before
// 16- or 24-bit pixels, a gap before the pixel data (each read by the other
// decoder), and an OS/2 palette shorter than the depth could index, whose
// pixels start at the header's offset. Each reads to exactly the pixels written.
TEST(ToolkitImageLoad, BitmapsOfEveryAllowedLayoutReadToTheirPixels)
{
    TempDir dir;
    const int width = 37, height = 11;
    const struct {
        const char* name;
        int bits;
        std::string bytes;
    } rgbCases[] = {
        {"plain.bmp", 24, DeepBmp(width, height, 24, 40, 0, 0)},
        {"palette_before_24_bits.bmp", 24, DeepBmp(width, height, 24, 40, 256, 0)},
        {"large_palette_before_24_bits.bmp", 24, DeepBmp(width, height, 24, 40, 300, 0)},
        {"gap_before_pixels.bmp", 24, DeepBmp(width, height, 24, 40, 0, 100)},
        {"palette_and_gap_largest_header.bmp", 24, DeepBmp(width, height, 24, 124, 16, 52)},
        {"palette_before_16_bit_fields.bmp", 16, DeepBmp(width, height, 16, 40, 256, 0)},
        {"gap_before_32_bits.bmp", 32, DeepBmp(width, height, 32, 40, 0, 20)},
    };
    for (const auto& c : rgbCases) {
        SCOPED_TRACE(c.name);
        ReliefImage image;
        std::wstring message;
        ASSERT_TRUE(LoadImageFile(ToWide(dir.Write(c.name, c.bytes)), image, message)) << ToUtf8(message);
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const unsigned char want = c.bits == 16 ? (Channel(x, y, k) & 0x80 ? 255 : 0) : Channel(x, y, k);
                    const unsigned char got = k == 0 ? image.GetRed(x, y) : k == 1 ? image.GetGreen(x, y)
                                                                                   : image.GetBlue(x, y);
                    wrong += got != want;
                }
        EXPECT_EQ(wrong, 0);
    }
    // A palette short of what 8 bits index, and a whole one: every entry is read.
    for (const int colours : {252, 256}) {
        SCOPED_TRACE(colours);
        ReliefImage image;
        std::wstring message;
        ASSERT_TRUE(LoadImageFile(ToWide(dir.Write("os2.bmp", Os2Bmp8(64, 128, colours))), image, message))
            << ToUtf8(message);
        ASSERT_EQ(image.GetWidth(), 64);
        ASSERT_EQ(image.GetHeight(), 128);
        int wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 64; ++x) {
                const int i = (x + y) % colours;
                // OS/2 palettes are blue, green, red.
                wrong += image.GetRed(x, y) != 255 - i || image.GetGreen(x, y) != (2 * i) % 256 ||
                         image.GetBlue(x, y) != i;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A photo is seen as its Exif orientation says, whichever decoder reads it.
TEST(ToolkitImageLoad, AJpegTurnedByItsOrientationOpensTurned)
{
    TempDir dir;
    const std::string path = dir.Write("phone.jpg", WithExifOrientation(MakeQuadrantJpeg(60, 40), 6, true));
    ReliefImage image;
    std::wstring message;
    ASSERT_TRUE(LoadImageFile(ToWide(path), image, message)) << ToUtf8(message);
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetHeight(), 60);
    // Stored red (top left) is seen at the top right.
    EXPECT_GT(image.GetRed(30, 10), 240);
    EXPECT_LT(image.GetGreen(30, 10), 16);
    // The same through the worker program, as the Open command reads it.
    ReliefImage fromWorker;
    ASSERT_EQ(LoadImageFileInWorker(path, fromWorker, message, bv::progress::Create()), ImageLoadOutcome::Loaded)
        << ToUtf8(message);
    ASSERT_EQ(fromWorker.GetWidth(), 40);
    ASSERT_EQ(fromWorker.GetHeight(), 60);
    EXPECT_TRUE(std::equal(image.GetData(), image.GetData() + image.GetByteCount(), fromWorker.GetData()));
}

// A TIFF is seen as its Orientation tag says, every one of the eight: the
// toolkit's reader applies only the flips, and a turned picture came out on
// its side. The oracle is the tag's own definition: which stored quadrant
// (red, green above; blue, white below) each seen quadrant shows.
TEST(ToolkitImageLoad, ATiffIsSeenAsItsOrientationSays)
{
    enum Colour { R, G, B, W };
    static const unsigned char rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Seen top left, top right, bottom left, bottom right.
    const Colour seen[9][4] = {{}, {R, G, B, W}, {G, R, W, B}, {W, B, G, R}, {B, W, R, G},
                               {R, B, G, W}, {B, R, W, G}, {W, G, B, R}, {G, W, R, B}};
    TempDir dir;
    const int width = 40, height = 24;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string path = dir.Write("turned.tif", MakeQuadrantTiff(width, height, orientation));
        ReliefImage image;
        std::wstring message;
        ASSERT_TRUE(LoadImageFile(ToWide(path), image, message)) << ToUtf8(message);
        const bool turned = orientation >= 5;
        ASSERT_EQ(image.GetWidth(), turned ? height : width);
        ASSERT_EQ(image.GetHeight(), turned ? width : height);
        int wrong = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char* want =
                    rgb[seen[orientation][(y * 2 / image.GetHeight()) * 2 + x * 2 / image.GetWidth()]];
                wrong += image.GetRed(x, y) != want[0] || image.GetGreen(x, y) != want[1] ||
                         image.GetBlue(x, y) != want[2];
            }
        EXPECT_EQ(wrong, 0);
    }
}
