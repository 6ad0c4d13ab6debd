#pragma once
// Zig-zag clearing with axis-parallel passes: a planar region, given as closed
// outlines (outer ones counter-clockwise, islands clockwise), is cut by equally
// spaced passes joined along the boundary into continuous paths that stay inside.

#include <cstdint>
#include <vector>

#include "bv/Polyline.h"

namespace bv {
class progress;
}

// Input and output of one run.
class ParallelPocketData {
public:
    std::vector<CPolyline> contours;  // outer outlines counter-clockwise, islands clockwise
    std::vector<CPolyline> paths;     // the result, emptied by every run

    void Clear();
    // Both take a copy simplified at 1e-8 and turned to the orientation of its kind.
    void AddOuter(const CPolyline& outline);
    void AddIsland(const CPolyline& outline);
    void Add(const CPolyline& outline, bool island);

    int PathCount() const { return static_cast<int>(paths.size()); }
    const CPolyline& Path(int i) const { return paths[static_cast<std::size_t>(i)]; }
};

// Fills data.paths and returns their number. Horizontal passes run parallel to X
// and step in Y, the others run parallel to Y and step in X. With pass coordinates
// the passes lie at those absolute y (or x) values instead of stepping, up to the
// first value not below the region's extent along the stepping axis. With
// addContours the outlines follow the zig-zag paths, each closed.
// Throws bv::Exception when the step-over is not a positive finite number or the
// region would need more than a million passes. Reports no progress; once
// `cancel` (when given) is cancelled it stops and leaves no paths.
uint64_t ParallelPocket(ParallelPocketData& data, double stepover, bool horizontal,
                        const std::vector<double>* passCoordinates, bool addContours,
                        bv::progress* cancel = nullptr);
