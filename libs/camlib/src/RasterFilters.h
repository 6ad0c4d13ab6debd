#pragma once
// The steps of a raster run after refinement, taken a point at a time so that
// a band of points can go through them and be let go: the steep-surface
// exclusion of a chain and the cutting of the chains into paths. Fed a whole
// list at once they are the list steps of bvOpParallelFinish. Internal to the
// library.

#include <cmath>
#include <cstddef>
#include <vector>

#include "bv/Point.h"
#include "camlib/ProjectedPoint.h"

namespace raster_detail {

inline ProjectedPoint& PointOf(ProjectedPoint* p) { return *p; }
inline ProjectedPoint& PointOf(ProjectedPoint& p) { return p; }

// Excludes the points of one chain that lie on a surface steeper than the
// greatest angle, or whose travel from the point before climbs or falls more
// steeply; the first point is judged by its travel to the second. A point is
// passed on once its excluded bit is final: the first one when the second
// arrives, every other one at once.
template <class H>
class SteepPointFilter {
public:
    // Excludes nothing unless on, with 0 <= maxAngle < 90.
    SteepPointFilter(bool on, double maxAngle)
        : active_(on && maxAngle >= 0.0 && maxAngle < 90.0), c_(std::cos(maxAngle * 0.017453292519943295)),
          s_(std::sin(maxAngle * 0.017453292519943295))
    {
    }

    template <class Out>
    void Add(H h, Out&& out)
    {
        if (!active_) {
            out(h);
            return;
        }
        ProjectedPoint& p = PointOf(h);
        const Point here(p.p);
        if (p.IsMarked()) {
            p.SetExcluded(true);  // nothing under the cutter, or only a vertical wall's companion
        } else if (p.IsUUnset() || p.GetU() < c_) {
            p.SetExcluded(true);  // the surface is steeper than the limit
        } else if (count_ > 0) {
            // The travel from the previous point climbs or falls too steeply.
            Point v = here - previous_;
            if (v.Normalize() && std::fabs(v.z) > s_)
                p.SetExcluded(true);
        }
        previous_ = here;
        if (++count_ == 1) {
            first_ = h;
            return;
        }
        if (count_ == 2) {
            // The first point has no predecessor; its slope is the one to the second.
            ProjectedPoint& a = PointOf(first_);
            const Point pa(a.p);
            const double dh = pa.DistanceXY(here), dz = std::fabs(pa.z - here.z);
            if ((dh > 0.0 || dz > 0.0) && dh / std::sqrt(dh * dh + dz * dz) < c_)
                a.SetExcluded(true);
            out(first_);
        }
        out(h);
    }

    // The chain ends: a lone first point is passed on as it is.
    template <class Out>
    void EndChain(Out&& out)
    {
        if (active_ && count_ == 1)
            out(first_);
        count_ = 0;
    }

private:
    bool active_;
    double c_, s_;
    std::size_t count_ = 0;
    Point previous_;
    H first_{};
};

// Cuts the chains, in order, at their excluded points into runs; a run of at
// least 3 points and more than 2 step long becomes a path, or continues the
// last path when it follows a short gap in its own chain (more than 3 points,
// its start less than step from the path's end in XY, and no point of the
// gap above the straight move across it). Paths go to a sink: Start(h) begins
// one with its first point (the last path is then complete), Add(h) extends
// the current one.
template <class H, class Sink>
class PathSplitter {
public:
    PathSplitter(double step, Sink& sink) : step_(step), sink_(sink) {}

    // Where the last path ends, when there is one from before.
    void ContinueAfter(const Point& end)
    {
        havePath_ = true;
        pathEnd_ = end;
    }

    void Add(H h)
    {
        const ProjectedPoint& p = PointOf(h);
        if (p.IsExcluded()) {
            if (inRun_)
                EndRun();
            skipped_ = true;
            if (havePath_)
                gap_.push_back(p.p);
            return;
        }
        const Point here(p.p);
        if (!inRun_) {
            inRun_ = true;
            count_ = 0;
            length_ = 0.0;
            joinable_ = skipped_ && havePath_ && here.DistanceXY(pathEnd_) < step_ && GapBelowMove(pathEnd_, here);
            gap_.clear();
        } else {
            length_ += previous_.Distance(here);
        }
        previous_ = here;
        ++count_;
        if (decided_) {
            sink_.Add(h);
            pathEnd_ = here;
            return;
        }
        run_.push_back(h);
        // From the fourth point on, a run long enough is kept, and whether it
        // joins the last path is known.
        if (count_ > 3 && length_ > 2.0 * step_)
            Keep(joinable_);
    }

    // The chain ends, and with it any run.
    void EndChain()
    {
        if (inRun_)
            EndRun();
        skipped_ = false;
        gap_.clear();
    }

private:
    // Whether no point of the gap lies above the straight move from a to b
    // (its height taken where the point projects onto the move in XY).
    bool GapBelowMove(const Point& a, const Point& b) const
    {
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        for (const Pointf& g : gap_) {
            const Point q(g);
            double t = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
            t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
            if (q.z > a.z + t * (b.z - a.z) + 1e-9)
                return false;
        }
        return true;
    }

    void Keep(bool join)
    {
        for (std::size_t k = 0; k < run_.size(); ++k) {
            if (k == 0 && !join)
                sink_.Start(run_[k]);
            else
                sink_.Add(run_[k]);
        }
        run_.clear();
        havePath_ = true;
        pathEnd_ = previous_;
        decided_ = true;
    }

    void EndRun()
    {
        if (!decided_ && count_ >= 3 && length_ > 2.0 * step_)
            Keep(count_ > 3 && joinable_);
        run_.clear();
        inRun_ = false;
        decided_ = false;
        skipped_ = false;
        gap_.clear();
    }

    double step_;
    Sink& sink_;
    bool havePath_ = false;
    Point pathEnd_;
    // The excluded points since the last run in this chain, while a path
    // could be continued across them.
    bool skipped_ = false;
    std::vector<Pointf> gap_;
    // The run under way: its points until it is known to be kept.
    bool inRun_ = false;
    bool decided_ = false;
    bool joinable_ = false;
    std::size_t count_ = 0;
    double length_ = 0.0;
    Point previous_;
    std::vector<H> run_;
};

} // namespace raster_detail
