#pragma once
// The raster run of parallel finishing taken a band of samples at a time:
// each band is sampled from the raster chains, dropped onto the model,
// refined, clamped, filtered and cut into paths, and each path is simplified
// and handed to the linker as soon as it is complete. What stays between
// bands is the paths handed on (the toolpath, single precision), the path
// still open and a few hundred points of the chain under way, so the run
// holds one band at a time however large the area. The points, and so the
// toolpath, are those of the whole raster refined and cut at once.
// Internal to the library.

#include <cstddef>
#include <memory>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/cl_cutter.h"

class PathLinker;
class PointHeap;
namespace bv {
class cl_geometry;
class progress;
} // namespace bv

namespace raster_detail {

struct RasterSettings {
    const bv::cl_geometry* model = nullptr;
    bv::cl_cutter cutter;
    double step = 0.0;       // the sampling step
    double tolerance = 0.0;  // the operation's
    double floorZ = 0.0;
    double topZ = 0.0;
    bool dontMachineTop = false;
    bool limitSurfaceAngle = false;
    double maxAngle = -1.0;
    long long bandSamples = 0;
};

// What a run did.
struct RasterCounts {
    long long samples = 0;
    long long points = 0;  // after refinement
    int paths = 0;
    int bands = 0;
    // The most a band held (its points, their places in the lists and the
    // samples), and the most the paths held while they waited to be
    // simplified.
    double bandBytes = 0.0;
    double openPathBytes = 0.0;
    double projectSeconds = 0.0;
    double refineSeconds = 0.0;
    double simplifySeconds = 0.0;
};

// Samples a chain would have: its first point, then every point after it
// with the points inserted before it so that none is more than step from
// the next in XY.
long long ChainSampleCount(const CPolyline& chain, double step);

// Runs the bands and adds every path to linker, in order. The progress of the
// projection and of the refinement are stepped a sample at a time; every one
// of the run's loops looks at run's cancel. False after a cancel.
bool RunRasterBands(const RasterSettings& settings, const std::vector<CPolyline>& chains, PathLinker& linker,
                    PointHeap& heap, bv::progress& run, const std::shared_ptr<bv::progress>& projecting,
                    const std::shared_ptr<bv::progress>& refining, const std::shared_ptr<bv::progress>& closing,
                    RasterCounts& counts);

} // namespace raster_detail
