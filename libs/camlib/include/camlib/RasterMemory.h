#pragma once
// What a parallel finishing run holds, estimated before it starts from the
// samples its passes take: the one home of the figures every check of a
// finishing job uses. Each figure is the most measured by bench_finish_job
// over relief jobs of 0.5 mm cells (smooth hills with fine detail and
// steep-sided strokes, as sign makers carve; 200 x 150 mm, with 1/16", 1/8"
// and 1/4" balls, a 1/8" end mill and a 1/4" bull nose, tolerances 0.005 to
// 0.025) and over the benchmarks' terrain, with a margin.

#include <vector>

namespace raster_memory {

// Refinement adds points where the surface bends between samples. Most
// measured: 16.9 points a sample with a 1/16" ball at a step-over of 0.15
// and a tolerance of 0.01 over a relief (the cutter rides from cell to cell,
// a bend at every one), 15.9 at 0.025; 8.7 with a 1/8" ball at 0.3 and 0.01;
// 5.6 with a 1/4" ball or a 1/8" end mill; 2.6 to 6.1 on the terrain.
constexpr double kRefinedPointsPerSample = 17.0;

// The toolpath a run keeps, simplified, in single precision (12 bytes a
// point; a chain's moves and links add a few percent): most measured 40
// bytes a sample (3.3 points) with the 1/16" ball at 0.025 over a relief,
// 36.5 at 0.01, 36.8 with the 1/8" ball; 12 to 24 on the terrain.
constexpr double kKeptBytesPerSample = 44.0;

// The paths wait to be simplified a band at a time, cut into stretches as
// their points arrive (a zig-zag joined along the boundary is never held
// whole): a refined point of the band in single precision, and what its
// stretch keeps; measured 13.1 bytes a point of the band with a 1/16" ball
// at a step-over of 0.15 and a tolerance of 0.01 over a relief.
constexpr double kWaitingBytesPerPoint = 16.0;
// Besides, a path's first points are held until it is known to be long
// (100,000 points as they came and as many thinned, 12 bytes each).
constexpr double kLongPathStartBytes = 2.5e6;

// A refined point while its band is worked on: its record, its place in the
// band's list and its share of the samples' own: 51 to 63 bytes measured
// where refinement adds 9 to 17 points a sample, 70 to 96 where it adds few.
constexpr double kBandBytesPerPoint = 64.0;

// The bytes a run needs: samples[d] is what the passes of direction d take
// (the directions run one after the other and keep their toolpaths),
// bandSamples the samples of a band.
double RunBytes(const std::vector<double>& samples, double bandSamples);

} // namespace raster_memory
