#pragma once
// What the picture's worker sends: the picture's width and height, then its
// RGB bytes in pieces (the receiver fills the picture as they come, holding
// no second copy of it), or else the message it met, as a worker's text
// (bv::WriteWorkerText). Both ends are built from this source together, so
// values travel as their bytes.
#include <cstddef>
#include <cstdint>

enum class ImageFrame : char { Size = 'I', Pixels = 'D', Message = 'M' };

constexpr std::size_t kImageFramePiece = std::size_t(4) << 20;

struct ImageFrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The worker's task name; its one argument is the file name's bytes.
constexpr char kImageWorkerTask[] = "picture";
