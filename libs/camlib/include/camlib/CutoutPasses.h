#pragma once
// The depth passes of the cutout along one contour, from the top of the
// machining box down to its bottom, each contour handed to the path linker as
// one path. Straight passes plunge at the contour's start; ramped passes
// descend along the contour at the ramp angle and then run one full lap at
// the level reached.

#include <cstdint>

#include "bv/Polyline.h"

class PathLinker;

// The path raised to the level wherever it lies below it, with a point added
// at the level wherever the path crosses it between two of its points.
CPolyline AtOrAbove(const CPolyline& path, double level);

// Steps through a contour's point indices: round and round a closed one,
// back and forth along an open one (1, 2, ..., n - 1, n - 2, ..., 0, 1, ...).
struct ContourWalker {
    bool cyclic = false;
    std::int32_t index = 0;
    std::int32_t count = 0;
    bool forward = true;

    explicit ContourWalker(const CPolyline& contour);
    std::int32_t Next();
};

// The rates are in mm per minute, the heights and the step in mm.
struct CutoutPassRates {
    double plunge = 0.0;
    double ramp = 0.0;
    double feed = 0.0;
};

// Straight passes from top a to bottom b at most s apart. The path's start
// handed to the linker lies at the top above the contour's first point, so
// that every chain of linked paths begins its descent at the top.
void StraightContourPasses(const CPolyline& contour, double a, double b, double s, const CutoutPassRates& rates,
                           PathLinker& linker);

// Ramped passes from top a down to the contour's own lowest point (b is not
// used) at most s apart, descending at `angle` degrees (kept within 1..89).
void RampContour(const CPolyline& contour, double a, double b, double s, double angle, double plungeRate,
                 double rampRate, double feedRate, PathLinker& linker);
