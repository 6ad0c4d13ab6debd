#include "camlib/RasterMemory.h"

#include <algorithm>
#include <cmath>

#include "ListRefiner.h"

namespace raster_memory {

namespace {

// A chord's cut and a flat bottom's two points off a face, besides the halving.
constexpr double kPointsBesidesHalving = 3.0;

} // namespace

double CarriedSamples()
{
    // The range waiting for its far anchor, the one before it waiting for the
    // chords at its anchor, and the end splits.
    return 2.0 * refine_detail::kAnchorSpacing + 2.0 * refine_detail::kEndSplits;
}

double MostPointsPerSample(double step, double refineLength)
{
    if (!(refineLength > 0.0) || !(step > refineLength))
        return kRefinedPointsPerSample;
    // Halving stops at the first power of two whose pieces fit the length.
    const double pieces = std::exp2(std::ceil(std::log2(step / refineLength)));
    return std::max(kRefinedPointsPerSample, pieces + kPointsBesidesHalving);
}

long long BandSamples(long long bandSamples, double step, double refineLength)
{
    const double budget = static_cast<double>(std::max<long long>(1, bandSamples)) * kRefinedPointsPerSample;
    return std::max<long long>(1, static_cast<long long>(budget / MostPointsPerSample(step, refineLength)));
}

double RunBytes(const std::vector<double>& samples, long long bandSamples, double step, double refineLength)
{
    const double band = static_cast<double>(BandSamples(bandSamples, step, refineLength));
    const double perSample = MostPointsPerSample(step, refineLength);
    double kept = 0.0, working = 0.0;
    for (const double s : samples) {
        kept += s * kKeptBytesPerSample;
        // One direction works at a time: its band, and the band's points
        // waiting to be simplified.
        const double points = (std::min(s, band) + CarriedSamples()) * perSample;
        working = std::max(working, points * (kBandBytesPerPoint + kWaitingBytesPerPoint) + kLongPathStartBytes);
    }
    return kept + working;
}

} // namespace raster_memory
