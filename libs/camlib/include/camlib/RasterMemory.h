#pragma once
// What a parallel finishing run holds, estimated before it starts from the
// samples its passes take: the one home of the figures every check of a
// finishing job uses. Each figure is measured (bench_finish_job on relief
// jobs of 0.5 mm cells, smooth hills with fine detail and steep-sided
// strokes, as sign makers carve; and on the terrain of the benchmarks).

#include <cstddef>
#include <vector>

namespace raster_memory {

// Refinement adds points where the surface bends between samples. The most
// measured: 17 points a sample, a 1/16" ball at tolerance 0.01 over a relief
// (its cutter rides from cell to cell, a bend at every one); 2.6 with a 1/8"
// ball at 0.01, 2.7 with the 1/16" ball at 0.025, 1.2 to 4 on the terrain.
constexpr double kRefinedPointsPerSample = 18.0;

// The toolpath a run keeps, simplified, in single precision (12 bytes a
// point) with its moves and links: at most 3.3 points and 44 bytes a sample
// measured (the 1/16" ball at 0.01 over a relief); 15 bytes with the 1/8"
// ball at 0.01; 8 to 14 on the terrain.
constexpr double kKeptBytesPerSample = 48.0;

// The path still open, held whole until it is simplified: 12 bytes a point
// in single precision, and 1 more while it is simplified.
constexpr double kOpenPathBytesPerPoint = 13.0;

// A refined point while its band is worked on: its record (16 bytes), its
// place in the band's list (32 bytes), and its share of the samples'
// pointers and owners (16 bytes a sample).
constexpr double kBandBytesPerPoint = 52.0;

// The bytes a run needs: samples[d] is what the passes of direction d take
// (the directions run one after the other and keep their toolpaths),
// bandSamples the samples of a band, wholePathPoints the most points a path
// holds before it is simplified.
double RunBytes(const std::vector<double>& samples, double bandSamples, double wholePathPoints);

} // namespace raster_memory
