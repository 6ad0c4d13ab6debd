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
