// Image bytes from outside: the header check and the decoding either give a
// picture of the size the header claimed or refuse, never crash or allocate
// past the pixel cap.

#include <cstdint>
#include <cstdlib>

#include "brenvik/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int width = 0;
    int height = 0;
    const ImageCheck header = ReadImageHeader(data, size, width, height);
    ReliefImage image;
    const ImageCheck decoded = DecodeImage(data, size, image);
    if (decoded == ImageCheck::Ok) {
        if (header != ImageCheck::Ok || image.GetWidth() != width || image.GetHeight() != height)
            std::abort();
        if (image.GetByteCount() != static_cast<std::size_t>(width) * height * 3)
            std::abort();
    } else if (image.IsOk()) {
        std::abort();
    }
    return 0;
}
