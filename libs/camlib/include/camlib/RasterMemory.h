#pragma once
// What a parallel finishing run holds, estimated before it starts from the
// samples its passes take: the one home of the figures every check of a
// finishing job uses. What refinement can make of a sample is bounded by how
// it halves; each other figure is the most measured by bench_finish_job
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
// 5.6 with a 1/4" ball or a 1/8" end mill; 2.6 to 6.1 on the terrain. A band
// holds what this many points a sample of its samples come to.
constexpr double kRefinedPointsPerSample = 17.0;

// The most points refinement can make of one sample's step: a segment longer
// than the refinement length is halved, so the pieces it leaves are more than
// half that length, and a step of the samples becomes at most the next power
// of two above the times the length goes into it; a chord's cut, or the two
// points that mark where a flat bottom leaves a face, come on top. Over
// ground steeper than refinement trusts, every segment is halved that far: a
// 1/2" end mill at a tolerance of 0.001 over a pyramid of slope 12 averages
// 537 to 762 points a sample of the 2,051 this allows, and a band over its
// sides comes near the bound.
double MostPointsPerSample(double step, double refineLength);

// The samples of a band, so that it holds no more points than bandSamples
// samples of kRefinedPointsPerSample points even where every step is refined
// as far as it can be.
long long BandSamples(long long bandSamples, double step, double refineLength);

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

// A chain's points are handed on only once the anchors either side of them
// are refined, so a chain that runs on into the next band keeps up to this
// many of its samples, refined, besides the band's.
double CarriedSamples();

// The bytes a run needs: samples[d] is what the passes of direction d take
// (the directions run one after the other and keep their toolpaths); the
// bands as BandSamples makes them.
double RunBytes(const std::vector<double>& samples, long long bandSamples, double step, double refineLength);

} // namespace raster_memory
