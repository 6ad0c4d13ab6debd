#pragma once
// What the picture's worker sends: the picture (its width and height, then
// its RGB bytes) or the message it met, as one frame. Both ends are built
// from this source together, so values travel as their bytes.
#include <cstdint>

enum class ImageFrame : char { Picture = 'I', Message = 'M' };

struct ImageFrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The worker's task name; its one argument is the file, in UTF-8.
constexpr char kImageWorkerTask[] = "picture";
