#pragma once
// Image file bytes made in memory for the decoding tests and the fuzz seeds.

#include <cstdint>
#include <string>

// A picture whose pixel (x, y) has grey (x * 37 + y * 11) % 256, as file bytes.
std::string MakePngBytes(int width, int height);
std::string MakeJpegBytes(int width, int height);
std::string MakeBmpBytes(int width, int height);
// A PNG signature and IHDR chunk (with a correct CRC) claiming the given size,
// followed by no pixel data at all.
std::string MakePngHeaderOnly(std::uint32_t width, std::uint32_t height);

// Pictures of a given depth (8 or 16) and channel count whose sample c of
// pixel (x, y) is TestSample(x, y, c, depth), as the decoder's formats write
// them: PNG (1 to 4 channels), binary PGM and PPM (1 and 3), PSD (3 and 4).
// The fourth channel, alpha, is opaque.
unsigned TestSample(int x, int y, int c, int depth);
std::string MakePngSamples(int width, int height, int depth, int channels);
std::string MakePnmSamples(int width, int height, int depth, int channels);
std::string MakePsdSamples(int width, int height, int depth, int channels);
// A PSD of TestSample colours in which pixel (0, 0) is black, its channels
// past the third translucent (neither 0 nor full), in raw planes or, at a
// depth of 8, run-length coded.
std::string MakeTranslucentPsd(int width, int height, int depth, int channels, bool runLength);
// A PNG whose data begins with an IDAT chunk of no bytes.
std::string MakePngWithEmptyData(int width, int height);

// Pictures as ordinary programs write them, packed as tightly as their depth
// allows. A 1-bit grey PNG deflated at the best level: white, with `lines`
// black rows spread down it (a drawing, or a scan an optimiser rewrote).
std::string MakeOneBitPng(int width, int height, int lines);
// A white GIF of one picture filling its screen, in LZW codes as an encoder
// writes them.
std::string MakeBlankGif(int width, int height);
// An uncompressed TIFF of 8-bit samples, 1 (grey) or 3 (RGB) a pixel.
std::string MakeRawTiff(int width, int height, int samples);
// An icon file of one entry, a PNG whose header claims the given size,
// padded to `size` bytes.
std::string MakeIconOfPng(std::uint32_t width, std::uint32_t height, std::uint32_t size);
// A bitmap of the given size whose rows run from the top down (its header
// gives the height below zero).
std::string MakeTopDownBmp(int width, int height);

// Hostile files: small headers claiming large pictures, padded or left short.
// A binary PGM whose maxval is a letter.
std::string MakePgmWithoutMaxval(int width, int height);
// A PSD with no channels at all (40 bytes).
std::string MakePsdWithoutChannels(int width, int height);
// A GIF picture of the given size whose data is one pixel, after a comment of
// `padding` bytes.
std::string MakeGifPaddedWithComment(int width, int height, std::size_t padding);
// A small real JPEG whose frame claims the given size, with comment segments
// of `padding` bytes in all.
std::string MakeJpegPaddedWithComments(int width, int height, std::size_t padding);
// A one-bit TIFF of blank rows, compressed by fax group 4 (compression 4, a
// bit a row) or filled with `dataBytes` of LZW codes (compression 5, or any
// other). A compression past 16 bits is written as a 32-bit value.
std::string MakeBlankTiff(int width, int height, std::uint32_t compression, std::size_t dataBytes);

// Files padded with bytes that hold no pixels. Each claims a picture of the
// given size; without `pixels` it carries none of that picture's data, so its
// padding is all it has, and with them it is whole.
// A BMP of 4 or 8 bits (a palette of 16 or 256 colours) or 24, with `gap`
// bytes between its header and palette and the pixel offset (below zero: an
// offset that far before the palette's end); compression 1 codes the pixels
// of 8 bits in runs, compression 2 those of 4 bits.
// A colour profile of `profile` bytes follows the pixels in a file of the
// largest header, which names it.
std::string MakePaddedBmp(int width, int height, int bits, int compression, long gap, bool pixels,
                          std::size_t profile = 0);
// A run-length PCX of 256 colours, whose palette (769 bytes) ends the file.
// Its header gives `lineBytes` bytes a line when not 0, whatever its lines hold.
std::string MakePcx(int width, int height, bool pixels, unsigned lineBytes = 0);
// What a TGA holds besides its pixels: an ID field, a colour map (24-bit
// colours) that the colour-mapped decoder reads from entry `mapFirst` on, and
// a developer area with the footer of the format's second version.
struct TgaPadding {
    std::size_t id = 0;
    unsigned mapFirst = 0;
    unsigned mapEntries = 0;
    std::size_t developer = 0;
    bool runLength = true;
};
// A TGA of 8-bit pixels: grey, or colour indices when it has a colour map.
std::string MakePaddedTga(int width, int height, const TgaPadding& padding, bool pixels);
// An XPM of one colour and one character a pixel, `comments` comments of
// `comment` bytes each (a line each) before its pixel rows.
std::string MakePaddedXpm(int width, int height, std::size_t comment, bool pixels, std::size_t comments = 1);
// A run-length ILBM of `planes` bit planes, with an annotation chunk of
// `annotation` bytes before its body.
std::string MakePaddedIff(int width, int height, int planes, std::size_t annotation, bool pixels);
// An IFF chunk of `data`, padded to an even length.
std::string MakeIffChunk(const std::string& type, const std::string& data);
// An ILBM of the given header (compression 1 packs each row in runs) whose
// other chunks are `chunks`.
std::string MakeIff(int width, int height, int planes, int compression, const std::string& chunks);
// A Softimage PIC of RGB pixels coded in `packets` run-length packets, each
// row of each packet one run, of which the first `runs` are there.
std::string MakePicWithPackets(int width, int height, int packets, int runs);
// An RGB PSD of raw planes with `resources` bytes of image resources.
std::string MakePaddedPsd(int width, int height, std::size_t resources, bool pixels);

// Pictures of four quadrants of pure colours (red, green above; blue, white
// below), as a JPEG of the best quality, a PNG, or an uncompressed TIFF whose
// directory holds the Orientation tag (none for 0).
std::string MakeQuadrantJpeg(int width, int height);
std::string MakeQuadrantPng(int width, int height);
std::string MakeQuadrantTiff(int width, int height, int orientation);
// The picture with an Exif block holding the Orientation tag (a JPEG's APP1
// segment after its start, a PNG's eXIf chunk after its header), in the byte
// order asked for.
std::string WithExifOrientation(std::string picture, int orientation, bool bigEndian);
