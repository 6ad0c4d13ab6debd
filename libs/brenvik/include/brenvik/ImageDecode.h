#pragma once
// Turning image file bytes into the RGB picture a relief is made from. The
// picture's size is read from the file's header before any pixel is decoded,
// so a small file that claims a huge picture is refused without allocating it.
// PNG, JPEG, BMP (and the other formats stb_image knows) are read here.

#include <cstddef>
#include <string>

#include "brenvik/ReliefImage.h"

// Above this many pixels a picture is refused. A relief holds fewer cells
// (bvReliefModel::kMaxCells): the image settings shrink a larger picture to
// one, and refuse at OK a size they cannot hold.
constexpr long long kMaxImagePixels = 200'000'000;
// Up to this many pixels (a 4096 x 2048 picture) the screen of a GIF may
// reach past its first picture: the decoder fills the rest in a moment.
constexpr long long kFreeImagePixels = 1LL << 23;
// The pitch of a relief divides by width - 1, so each side needs two pixels.
constexpr int kMinImageSide = 2;

enum class ImageCheck {
    Ok,
    Unknown,   // no header or pixel layout this decoder knows; another decoder may try
    TooSmall,  // a side below kMinImageSide
    TooLarge,  // more than kMaxImagePixels
    Broken,    // the header was read, the pixels were not
    Short,     // the header claims more pixels than the file's bytes could hold
    TooCostly, // the file asks its decoder for far more work than its pixels take
};

// The size from the header alone; Unknown leaves width and height 0.
ImageCheck ReadImageHeader(const unsigned char* data, std::size_t size, int& width, int& height);
// Whether the bytes could hold the picture the header claims, at the best
// compression of the format: Short when they could not, Broken for tables no
// decoder may be handed, Unknown for a format it does not size. Every decoder,
// ours and the toolkit's, gets only bytes that pass.
ImageCheck CheckImageBytes(const unsigned char* data, std::size_t size);
// The same, with the pixels of the picture it judged (0 when Unknown): no
// decoder may make a larger one from these bytes.
ImageCheck CheckImageBytes(const unsigned char* data, std::size_t size, double& pixels);
// The size check of a picture decoded elsewhere.
ImageCheck CheckImageSize(long long width, long long height);
// Header check, then decoding into 8-bit RGB. `image` is set only on Ok;
// Unknown for a picture another decoder may read (a format or a bitmap's
// layout this one lacks).
ImageCheck DecodeImage(const unsigned char* data, std::size_t size, ReliefImage& image);
// The message for a refused picture, naming the file (empty for Ok).
std::wstring ImageCheckMessage(ImageCheck check, const std::wstring& fileName);

// The Exif orientation (1 to 8: which stored row and column are the picture's
// top and left) of a JPEG's first Exif segment, a PNG's eXIf chunk or a TIFF's
// first directory; 1 when the file gives none or gives it out of bounds.
int ReadImageOrientation(const unsigned char* data, std::size_t size);
// The picture as that orientation says it is seen (5 to 8 swap its sides); the
// picture itself for 1 or a value outside 1 to 8.
ReliefImage OrientImage(const ReliefImage& image, int orientation);
// The picture a decoder read from these bytes, as the file's orientation says
// it is seen. Our decoder applies none; the toolkit's TIFF reader applies a
// TIFF's own, but only as flips: a turned one (5 to 8) it reads as the flip of
// the same rows (the orientation less 4), and the rest is done here.
ReliefImage OrientDecodedImage(const ReliefImage& image, const unsigned char* data, std::size_t size);
