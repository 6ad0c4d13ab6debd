#include "camlib/RasterMemory.h"

#include <algorithm>

namespace raster_memory {

double RunBytes(const std::vector<double>& samples, double bandSamples, double wholePathPoints)
{
    double kept = 0.0, working = 0.0;
    for (const double s : samples) {
        kept += s * kKeptBytesPerSample;
        // One direction works at a time: its band and its open path, which
        // may be the whole raster (a zig-zag joined along the boundary).
        const double band = std::min(s, bandSamples) * kRefinedPointsPerSample * kBandBytesPerPoint;
        const double open = std::min(s * kRefinedPointsPerSample, wholePathPoints) * kOpenPathBytesPerPoint;
        working = std::max(working, band + open);
    }
    return kept + working;
}

} // namespace raster_memory
