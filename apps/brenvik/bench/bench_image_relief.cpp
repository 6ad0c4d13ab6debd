// Prints the time and the peak memory of each step that turns a large picture
// into a relief: decoding a 6000 x 4000 PNG, shrinking it to the default
// resolution (150 pixels per inch over 200 mm) and building the relief.
//   bench_image_relief [WIDTH HEIGHT]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>

#include "brenvik/ImageDecode.h"
#include "brenvik/ReliefModel.h"
#include "bv/PngEncode.h"
#include "commands/CMDOpenImage.h"

namespace {

// The figure is the process's high-water mark, so it never falls: a step that needs less than an
// earlier one repeats the earlier peak.
double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

template <class F>
void Step(const char* name, F&& work)
{
    // The elapsed time is fixed before the peak is read and the line printed, so neither counts
    // towards the step.
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%-28s %9.3f s   peak %8.1f MB\n", name, took.count(), PeakMB());
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    // A width given without a height is ignored, and both defaults apply.
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    if (width < 2 || height < 2)
        return 1;
    // Widening before the multiplication keeps the byte count out of int range; the default size
    // takes 72,000,000 bytes.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    // All three channels get the low byte of x ^ y, a grey pattern: x = 5, y = 3 gives 6.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb[(static_cast<std::size_t>(y) * width + x) * 3] = rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 1] =
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    std::string png;
    if (!EncodePng(rgb.data(), width, height, 3, png))
        return 1;
    rgb = {};
    std::printf("picture %d x %d, PNG %.1f MB\n", width, height, png.size() / 1e6);

    ReliefImage image;
    Step("decode", [&] { DecodeImage(reinterpret_cast<const unsigned char*>(png.data()), png.size(), image); });
    ImageReliefSettings settings;
    // Dividing by 25.4 turns pixels per inch into about 5.906 pixels per mm.
    settings.pixelsPerMM = 150 / 25.4;
    int targetWidth = 0;
    int targetHeight = 0;
    ImageTargetSize(image.GetWidth(), image.GetHeight(), settings, targetWidth, targetHeight);
    ReliefImage shrunk;
    Step("shrink", [&] { shrunk = ShrinkImage(image, targetWidth, targetHeight); });
    image = ReliefImage();
    bvReliefModel relief;
    // Shrinking was timed as its own step, so the build is told not to resize; ImageTargetSize has
    // already used the settings by now.
    settings.allowResize = false;
    Step("build relief", [&] { ImageToRelief(shrunk, settings, relief, nullptr); });
    std::printf("relief %d x %d, pitch %.4f mm\n", relief.GetWidth(), relief.GetHeight(), relief.GetDx());
    return 0;
}
