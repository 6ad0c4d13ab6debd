#pragma once
// Sampling straight segments and polylines and dropping every sample onto a
// target; the long lists are projected in parallel.
#include <memory>
#include <vector>

#include "camlib/ProjectedPoint.h"

class CPolyline;
class PointHeap;

namespace bv {
class cl_cutter;
class progress;
} // namespace bv

namespace cam {
class DropCutterTarget;
}

// n + 1 dropped samples from `from` to `to`, n = ceil(d / step + 1), both ends
// included. Throws std::bad_alloc when the heap is exhausted.
void SampleSegment(const cam::DropCutterTarget* target, PointHeap& heap, ProjectedPointList& out, const Point& from,
                   const Point& to, double step, const bv::cl_cutter& cutter, double z0);
bool ProjectPointList(const cam::DropCutterTarget* target, ProjectedPointList& list, const bv::cl_cutter& cutter,
                      double z0, std::shared_ptr<bv::progress> progress);
// Cuts every segment longer than step into equal parts, then drops every point;
// false, with the path as it was, when cancelled before the drops.
bool ProjectPolyline(const cam::DropCutterTarget* target, CPolyline& path, const bv::cl_cutter& cutter, double z0,
                     double step, std::shared_ptr<bv::progress> progress);
bool ProjectPolylinePoints(const cam::DropCutterTarget* target, CPolyline& path, const bv::cl_cutter& cutter,
                           double z0, std::shared_ptr<bv::progress> progress);
bool ProjectPointVector(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& points,
                        const bv::cl_cutter& cutter, double z0, std::shared_ptr<bv::progress> progress);
// The step from one sample of a fibre to the next, `step` long towards `to`:
// sample i lies at from + FibreStep(from, to, step) * i.
Point FibreStep(const Point& from, const Point& to, double step);
// Samples step apart from `from` towards `to`, appended to out. A fibre is
// as long as the part is wide: `cancel`, when given, is looked at every
// thousand drops, and false says it stopped the sampling part way.
bool SampleFibre(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& out, const Point& from,
                 const Point& to, double step, const bv::cl_cutter& cutter, double z0, bv::progress* cancel = nullptr);

bool CopyPointList(const ProjectedPointChain& chain, CPolyline& out);
bool CopyPointRange(ProjectedPointList::iterator first, ProjectedPointList::iterator last, CPolyline& out);
bool CopyPointsToVector(const ProjectedPointList& list, std::vector<ProjectedPoint>& out);
bool CopyChainRange(ProjectedPointChain::const_iterator first, ProjectedPointChain::const_iterator last,
                    CPolyline& out);
