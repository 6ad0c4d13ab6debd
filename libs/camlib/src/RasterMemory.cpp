#include "camlib/RasterMemory.h"

#include <algorithm>

namespace raster_memory {

double RunBytes(const std::vector<double>& samples, double bandSamples)
{
    double kept = 0.0, working = 0.0;
    for (const double s : samples) {
        kept += s * kKeptBytesPerSample;
        // One direction works at a time: its band, and the band's points
        // waiting to be simplified.
        const double points = std::min(s, bandSamples) * kRefinedPointsPerSample;
        working = std::max(working, points * (kBandBytesPerPoint + kWaitingBytesPerPoint) + kLongPathStartBytes);
    }
    return kept + working;
}

} // namespace raster_memory
