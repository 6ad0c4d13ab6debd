#pragma once
// Waterline finishing at one height: the heights of a run, the slice of the
// fibre net at one of them, the contours traced from the slice and their
// steep pieces, turned so that the material lies on their right.
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "camlib/MachineRegion.h"
#include "camlib/ProjectedPoint.h"

namespace bv {
class cl_cutter;
class cl_net;
class progress;
} // namespace bv

namespace cam {
class DropCutterTarget;
}

namespace waterline {

// One piece of contour at one level; held by shared pointer, since the stacks
// of the depth linking share it with its level.
struct Profile {
    CPolyline path;       // millimetres, in cutting order
    CPolyline simplified; // filled by the depth-link preparation
    BoundingBox box;      // filled by the depth-link preparation
    std::shared_ptr<Profile> next; // the profile one level lower that continues this one
};

struct Level {
    double z = 0.0;
    double angleLimit = 90.0;
    std::vector<std::shared_ptr<Profile>> profiles;
    std::shared_ptr<bv::progress> progress;
};

// What the level routines read; none of it changes while levels are traced,
// so many workers may share one.
struct LevelInputs {
    double minAngle = 0.0; // degrees from level
    BoundingBox bounds;    // the box of the run
    const MachineRegion::Polylines* ownRegion = nullptr; // no boundary: no restriction
    const MachineRegion::Polylines* setupRegion = nullptr;
    const bv::cl_net* net = nullptr;
    const bv::cl_cutter* cutter = nullptr;
    const cam::DropCutterTarget* target = nullptr;
    Point origin;
    double tolerance = 0.0; // millimetres
    // Looked at before each level is traced; levels left untraced once it is
    // cancelled. May be null.
    bv::progress* cancel = nullptr;
};

// What a level costs beside its contours: the record, its progress (300
// bytes measured) and the lists that hold its profiles.
inline constexpr double kLevelBytes = 400.0;
// A point of a level's contours while it is traced and kept: a node of the
// traced chain (a 16-byte point and two links), then a point of its profile.
// The estimate takes every level's contours round the whole box, as a block
// standing in its stock has them: the 9 mm part of the cancel benchmark at
// the smallest step-down, 0.001 mm, held 82 MB at its peak over 9,000 levels,
// a sixth of what the estimate allows it.
inline constexpr double kContourBytesPerPoint = 64.0;

// Levels one step-down apart below the top of bounds, the last one at or above
// its bottom; each gets a fresh child of progress. Throws bv::Exception for a
// step that is not positive and finite, and, through bv::RequireMemory, when
// this computer cannot hold the levels with contours round the box a point every
// sampleStep.
std::vector<Level> ComputeLevels(const BoundingBox& bounds, double stepdown, double sampleStep,
                                 const std::shared_ptr<bv::progress>& progress);

// Fills level.profiles; returns early, keeping what it found, when the level's
// progress is cancelled.
void TraceLevel(const LevelInputs& in, Level& level);

// The distance below which a contour's two ends are joined: the cutter's
// radius at the tolerance height, made a hair larger.
double ClosingDistance(const bv::cl_cutter& cutter, double tolerance);
// A contour of more than 2 points whose ends lie closer than closing (but not
// on each other) is closed by repeating its first point.
void CloseContour(ProjectedPointChain& contour, double closing);

// Traces every level on a thread pool made for this call; each worker takes
// whole levels. An exception of a worker reaches the caller.
void TraceLevels(const LevelInputs& in, std::vector<Level>& levels);
void TraceLevels(const LevelInputs& in, std::vector<Level>& levels, int hardwareThreads);

// Orients and starts the chain, then consumes it, appending its steep pieces
// to out. Chains of fewer than 3 points give nothing.
void SplitBySlope(const LevelInputs& in, ProjectedPointChain& chain, std::vector<CPolyline>& out, double maxRadius,
                  double angleLimit);

// Reverses the chain when side probes find the material on its left (ties
// count as left).
void OrientChain(const LevelInputs& in, ProjectedPointChain& chain);

// A closed chain (first and last point identical) is rotated to start at its
// point nearest in XY to the minimum corner of its own box.
void StartChainAtCorner(ProjectedPointChain& chain);

// Side probes lie this many tolerances from the contour; one value for the process.
double GetSideProbeFactor();
void SetSideProbeFactor(double factor);

} // namespace waterline
