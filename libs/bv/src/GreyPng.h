#pragma once

#include <string>
#include <vector>

// Encodes width x height grey bytes, row 0 first in `bytes`, as a one-channel
// 8-bit PNG whose top picture row is the last row. False when encoding fails.
bool EncodeGreyPngBottomUp(const std::vector<unsigned char>& bytes, int width, int height, std::string& png);
