#pragma once
// The linear thinning that long polylines get before their simplification,
// taken one point at a time so that a path need not be held whole to be
// thinned: from each kept point P[i], the points after P[i+1] are followed
// while they stay within the tolerance of the segment P[i] P[i+1]; a run of
// more than one such step keeps only its two ends. Only the first two points
// of a run and the last one found near it are held, so a run costs nothing
// however long it is. The points kept, and when each is known to be kept,
// are those of the same walk over the whole list at once.

#include <cstddef>
#include <vector>

#include "bv/Point.h"

namespace bv::polyline_detail {

// V is what the caller passes for a point (the point itself, or its index in
// a list the caller keeps); position(v) gives its Point.
template <class V, class Position>
class CollinearRunFilter {
public:
    CollinearRunFilter(double tolerance, Position position) : tolerance2_(tolerance * tolerance), position_(position) {}

    // keep(const V&) receives every point known to stay, in order.
    template <class Keep>
    void Add(const V& p, Keep&& keep)
    {
        if (!following_) {
            held_.push_back(p);
            Advance(false, keep);
            return;
        }
        if (Near(p)) {
            held_[2] = p;
            ++nearCount_;
            return;
        }
        EndRun(keep);
        held_.push_back(p);
        Advance(false, keep);
    }

    // The list ends here: what is held is settled.
    template <class Keep>
    void Finish(Keep&& keep)
    {
        if (following_)
            EndRun(keep);
        Advance(true, keep);
        for (const V& p : held_)
            keep(p);
        held_.clear();
    }

    // Points dropped so far.
    std::size_t Removed() const { return removed_; }

private:
    bool Near(const V& p) const
    {
        return PointSegmentDistanceSquared(position_(held_[0]), position_(held_[1]), position_(p)) < tolerance2_;
    }

    // The run from held_[0] ends after the near point held_[2]: the points
    // between are dropped and the next walk starts at the point after it.
    template <class Keep>
    void EndRun(Keep& keep)
    {
        keep(held_[0]);
        keep(held_[2]);
        removed_ += nearCount_;
        held_.clear();
        following_ = false;
        nearCount_ = 0;
    }

    // Walks from held_[0] as far as the points held allow. A walk needs the
    // point three after its start to exist; at the end of the list (`last`)
    // a run that reaches it ends there.
    template <class Keep>
    void Advance(bool last, Keep& keep)
    {
        while (held_.size() >= 4) {
            std::size_t k = 2;
            while (k < held_.size() && Near(held_[k]))
                ++k;
            if (k == held_.size() && !last) {
                // Every point after the first two is near: follow the run.
                held_[2] = held_.back();
                nearCount_ = held_.size() - 2;
                held_.resize(3);
                following_ = true;
                return;
            }
            if (k > 2) {
                keep(held_[0]);
                keep(held_[k - 1]);
                removed_ += k - 2;
                held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                keep(held_[0]);
                held_.erase(held_.begin());
            }
        }
    }

    double tolerance2_;
    Position position_;
    // From the walk's start on: the start, the point after it and, while a
    // run is followed, the last point found near it.
    std::vector<V> held_;
    bool following_ = false;
    std::size_t nearCount_ = 0;
    std::size_t removed_ = 0;
};

} // namespace bv::polyline_detail
