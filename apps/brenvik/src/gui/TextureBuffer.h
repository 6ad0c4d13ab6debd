#pragma once
// The texels of an image as an OpenGL 1.x texture wants them: each side
// padded to a power of two, bottom row first, red-green-blue with alpha when
// the image has it, and every texel beyond the image zero. No GL needed.

#include <cstdint>
#include <vector>

class wxImage;

struct TextureBuffer {
    int imageWidth = 0, imageHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    int channels = 0;  // 3 or 4
    std::vector<std::uint8_t> texels;
};

// The smallest power of two not below n (1 for n below 2).
int TextureSide(int n);

// Empty (no texels) for an invalid image or one whose padded side would exceed maxSide.
TextureBuffer MakeTextureBuffer(const wxImage& image, int maxSide);
