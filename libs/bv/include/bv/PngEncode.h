#pragma once

#include <string>

// Encodes 8-bit pixels (1 grey or 3 RGB channels, rows top first, no padding)
// as PNG file bytes. False when the sizes are unusable or encoding fails.
bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png);
