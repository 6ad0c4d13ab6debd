#pragma once

#include <functional>
#include <string>

// Asked between rows with the share of the rows encoded so far; false stops
// the encoding. A picture of millions of pixels takes a second or more.
using PngEncodePoll = std::function<bool(double share)>;

// Encodes 8-bit pixels (1 grey or 3 RGB channels, rows top first, no padding)
// as PNG file bytes. False, with `png` empty, when the sizes are unusable,
// encoding fails or `going` said stop.
bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png,
               const PngEncodePoll& going = {});

// The bytes of picture row `row` (top first, width times channels of them),
// valid until the next call.
using PngRows = std::function<const unsigned char*(int row)>;

// The same with the rows made as they are needed, so that the whole picture
// is never held.
bool EncodePngRows(int width, int height, int channels, const PngRows& rowAt, std::string& png,
                   const PngEncodePoll& going = {});
