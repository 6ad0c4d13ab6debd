#pragma once
// Inserting further dropped points where a projected path bends between its
// samples, until each bend is resolved to a given length.
#include <memory>
#include <vector>

#include "camlib/ProjectedPoint.h"

class PointHeap;

namespace bv {
class cl_cutter;
class progress;
} // namespace bv

namespace cam {
class DropCutterTarget;
}

// Cosine of the angle between two segments of a vertical profile given by
// their horizontal runs and rises.
double BendCosine(double run1, double rise1, double run2, double rise2);

// Refines a list in place, in parallel, at corners that are bent or steep,
// and splits every chord along which the whole cutter would reach into the
// target by more than tol times the sample divisor (the callers' tolerance).
// New points come from heap. tol must be positive (bv::Exception otherwise).
// The progress may be empty; a cancel leaves a valid, partly refined list.
bool RefinePointList(const cam::DropCutterTarget* target, PointHeap& heap, ProjectedPointList& list, double tol,
                     bv::cl_cutter cutter, double z0, std::shared_ptr<bv::progress> progress);

// Rebuilds a fibre by recursive halving (at most 14 levels below a sample)
// wherever the dropped midpoint leaves the chord. The fibre keeps no spare
// room. The progress must be given; false, with the fibre unchanged, once it
// is cancelled.
bool RefineFibre(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                 bv::cl_cutter cutter, double z0, double flatDeviation, double chordTolerance,
                 std::shared_ptr<bv::progress> progress);
// As RefineFibre for work that steps its own progress: `cancel` is only
// looked at, every few dozen halvings, and never stepped or reset.
bool RefineFibreUnlessCancelled(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                                const bv::cl_cutter& cutter, double z0, double flatDeviation, double chordTolerance,
                                bv::progress& cancel);

// The most pieces RefineFibre makes of one interval of a fibre, `run` long in
// XY: halving stops once a piece is no longer than tol, and 14 levels below a
// sample. `slack` is how much longer than half its parent a piece may come
// out, where the midpoints are rounded to the fibre's float coordinates; a
// level of halving adds no more points than run / tol, whatever the slack.
// Given the least float step along the interval (FibreFloatStep), no more
// pieces than run / floatStep: no point is kept twice.
double RefineFibreMaxPieces(double run, double tol, double slack, double floatStep = 0.0);

// The least distance between two float coordinates a fibre's points can take
// between a and b: the step of the floats at the end nearer zero, along the
// one axis the fibre runs on; 0 (no bound) when it runs on neither or
// reaches zero.
double FibreFloatStep(const ProjectedPoint& a, const ProjectedPoint& b);
