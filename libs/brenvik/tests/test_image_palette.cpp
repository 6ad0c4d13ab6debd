// A bitmap whose pixels index past its palette (allowed by readers, which
// give such a pixel black) reads to the same pixels however the memory the
// decoder works in was left: the decoder kept the colours it never read in
// a table of its own, whatever that held before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brenvik/ImageDecode.h"

namespace {

std::string LittleEndian(std::uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

// Colour i of a palette: no entry is black, so a black pixel is none of them.
unsigned char PaletteRed(int i) { return static_cast<unsigned char>(40 + 50 * i); }
unsigned char PaletteGreen(int i) { return static_cast<unsigned char>(200 - 30 * i); }
unsigned char PaletteBlue(int i) { return static_cast<unsigned char>(90 + 7 * i); }

// The index pixel (x, y) stores: every index the depth can hold, in turn.
int IndexAt(int x, int y, int bits) { return (x + 3 * y) % (1 << bits); }

// A bitmap of `bits` (1, 4 or 8) a pixel whose palette holds `colours`
// entries, with an OS/2 header (12 bytes, three-byte colours) or a Windows one
// (40 bytes, four-byte colours naming their count).
std::string IndexedBmp(int width, int height, int bits, int colours, bool os2)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t header = os2 ? 12 : 40, entry = os2 ? 3 : 4;
    const std::uint32_t offset = 14 + header + entry * colours;
    std::string info = os2 ? LittleEndian(12, 4) + LittleEndian(width, 2) + LittleEndian(height, 2) +
                                 LittleEndian(1, 2) + LittleEndian(bits, 2)
                           : LittleEndian(40, 4) + LittleEndian(width, 4) + LittleEndian(height, 4) +
                                 LittleEndian(1, 2) + LittleEndian(bits, 2) + LittleEndian(0, 4) +
                                 LittleEndian(rowBytes * height, 4) + LittleEndian(2835, 4) +
                                 LittleEndian(2835, 4) + LittleEndian(colours, 4) + LittleEndian(0, 4);
    for (int i = 0; i < colours; ++i) {
        info += std::string{char(PaletteBlue(i)), char(PaletteGreen(i)), char(PaletteRed(i))};
        if (!os2)
            info.push_back('\0');
    }
    std::string pixels;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            row[bit / 8] = static_cast<char>(row[bit / 8] | IndexAt(x, y, bits) << (8 - bits - bit % 8));
        }
        pixels += row;
    }
    return "BM" + LittleEndian(offset + static_cast<std::uint32_t>(pixels.size()), 4) + LittleEndian(0, 4) +
           LittleEndian(offset, 4) + info + pixels;
}

// Leaves the stack below this frame and freed heap blocks full of `fill`,
// where the decoder's tables are made next.
__attribute__((noinline)) void Scribble(unsigned char fill)
{
    volatile unsigned char stack[256 * 1024];
    for (std::size_t i = 0; i < sizeof stack; ++i)
        stack[i] = fill;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    for (std::size_t size = 64; size <= 1 << 20; size *= 2) {
        blocks.emplace_back(new unsigned char[size]);
        std::memset(blocks.back().get(), fill, size);
    }
}

__attribute__((noinline)) ImageCheck DecodeAfter(unsigned char fill, const std::string& bytes, ReliefImage& image)
{
    Scribble(fill);
    return DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
}

TEST(ImagePalette, IndicesPastThePaletteReadBlackWhateverTheMemoryHeld)
{
    const int width = 29, height = 13;
    const struct {
        const char* name;
        int bits, colours;
        bool os2;
    } cases[] = {
        {"8 bits, 2 colours", 8, 2, false},   {"8 bits, 255 colours", 8, 255, false},
        {"4 bits, 3 colours", 4, 3, false},   {"1 bit, 1 colour", 1, 1, false},
        {"OS/2, 8 bits, 5 colours", 8, 5, true}, {"OS/2, 4 bits, 2 colours", 4, 2, true},
        {"8 bits, whole palette", 8, 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = IndexedBmp(width, height, c.bits, c.colours, c.os2);
        ReliefImage first, second;
        ASSERT_EQ(DecodeAfter(0xa5, bytes, first), ImageCheck::Ok);
        ASSERT_EQ(DecodeAfter(0x5a, bytes, second), ImageCheck::Ok);
        ASSERT_EQ(first.GetWidth(), width);
        ASSERT_EQ(first.GetHeight(), height);
        int wrong = 0, unequal = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int i = IndexAt(x, y, c.bits);
                const bool held = i < c.colours;
                wrong += first.GetRed(x, y) != (held ? PaletteRed(i) : 0) ||
                         first.GetGreen(x, y) != (held ? PaletteGreen(i) : 0) ||
                         first.GetBlue(x, y) != (held ? PaletteBlue(i) : 0);
                unequal += first.GetRed(x, y) != second.GetRed(x, y) ||
                           first.GetGreen(x, y) != second.GetGreen(x, y) ||
                           first.GetBlue(x, y) != second.GetBlue(x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(unequal, 0);
    }
}

} // namespace
