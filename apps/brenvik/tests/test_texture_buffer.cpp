// The texels an image gives its texture: padded sides, rows bottom first,
// nothing but zeros beyond the image.

#include <gtest/gtest.h>

#include <wx/image.h>

#include "gui/TextureBuffer.h"

namespace {

// Every pixel distinct: red is the column, green the row, blue fixed; alpha
// (when asked) 200.
wxImage Numbered(int w, int h, bool alpha)
{
    // The false leaves the pixels uncleared, so the loops have to write each of them. A byte holds
    // columns and rows up to 255; beyond that the numbers wrap round.
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 77);
    if (alpha) {
        // The alpha plane has to exist before values are set in it. It starts opaque at 255, so
        // 200 shows that the image's own alpha was copied.
        image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetAlpha(x, y, 200);
    }
    return image;
}

TEST(TextureBuffer, SidesArePaddedToPowersOfTwo)
{
    // The last two numbers are the part of the texture the image covers: 100 of 128 columns is
    // 0.78125 and 30 of 32 rows is 0.9375. A side that is already a power of two stays as it is.
    const struct {
        int w, h, tw, th;
        float s, t;
    } cases[] = {
        {64, 64, 64, 64, 1.0f, 1.0f},
        {100, 30, 128, 32, 0.78125f, 0.9375f},
        {100, 64, 128, 64, 0.78125f, 1.0f},
        {1, 1, 1, 1, 1.0f, 1.0f},
        {129, 2, 256, 2, 129.0f / 256, 1.0f},
    };
    for (const auto& c : cases) {
        const TextureBuffer b = MakeTextureBuffer(Numbered(c.w, c.h, false), 4096);
        EXPECT_EQ(b.textureWidth, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(b.textureHeight, c.th) << c.w << "x" << c.h;
        EXPECT_EQ(b.imageWidth, c.w);
        EXPECT_EQ(b.imageHeight, c.h);
        EXPECT_EQ(b.texels.size(), static_cast<size_t>(c.tw * c.th * 3));
        EXPECT_FLOAT_EQ(static_cast<float>(b.imageWidth) / b.textureWidth, c.s);
        EXPECT_FLOAT_EQ(static_cast<float>(b.imageHeight) / b.textureHeight, c.t);
    }
}

TEST(TextureBuffer, BottomRowFirstAndZerosBeyondTheImage)
{
    for (const bool alpha : {false, true}) {
        const int w = 100, h = 30;
        const TextureBuffer b = MakeTextureBuffer(Numbered(w, h, alpha), 4096);
        const int ch = alpha ? 4 : 3;
        ASSERT_EQ(b.channels, ch);
        ASSERT_EQ(b.texels.size(), static_cast<size_t>(128 * 32 * ch));
        for (int row = 0; row < b.textureHeight; ++row)
            for (int col = 0; col < b.textureWidth; ++col) {
                // A row is as long as the padded width, not the image's: without alpha, column 5
                // of row 1 starts at (128 + 5) * 3 = 399.
                const uint8_t* texel = &b.texels[(static_cast<size_t>(row) * b.textureWidth + col) * ch];
                if (row < h && col < w) {
                    ASSERT_EQ(texel[0], col);
                    // Green holds the image's row counted from the top, so the buffer's row 0 must
                    // hold 29, the last of 30.
                    ASSERT_EQ(texel[1], h - 1 - row) << "row " << row;
                    ASSERT_EQ(texel[2], 77);
                    if (alpha) {
                        ASSERT_EQ(texel[3], 200);
                    }
                } else {
                    // The padding lies in the columns after the image and the rows after its top
                    // one. With four channels its alpha is zero too.
                    for (int c = 0; c < ch; ++c)
                        ASSERT_EQ(texel[c], 0) << "texel " << col << "," << row << " channel " << c;
                }
            }
    }
}

TEST(TextureBuffer, ImagesNoTextureCanHoldGiveNothing)
{
    EXPECT_TRUE(MakeTextureBuffer(wxImage(), 4096).texels.empty());
    // A width of 300 is past the limit of 256 and gives no texels, while the next line shows that
    // a width equal to the limit is accepted.
    EXPECT_TRUE(MakeTextureBuffer(Numbered(300, 10, false), 256).texels.empty());
    EXPECT_EQ(MakeTextureBuffer(Numbered(256, 10, false), 256).textureWidth, 256);
    // An empty side still gives 1, the smallest power of two. TextureSide takes no limit itself,
    // so a large power of two comes back unchanged.
    EXPECT_EQ(TextureSide(0), 1);
    EXPECT_EQ(TextureSide(1 << 20), 1 << 20);
}

}  // namespace
