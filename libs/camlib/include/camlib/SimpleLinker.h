#pragma once
// Orders flat pieces of toolpath, each cut from its start to its end, so that
// the travel between one piece's exit and the next one's entry is short: a
// greedy nearest-neighbour order tried from every starting piece, keeping the
// order given when none is cheaper. Travel is weighed as a squared length with
// X differences counting 0.9 of Y differences.

#include <vector>

#include "bv/Point.h"

class CPolyline2d;
namespace bv {
class progress;
}

namespace cam {

class SimpleLinker {
public:
    struct Segment {
        Point2d start;
        Point2d end;
        int id = 0;             // the caller's index of the piece
        bool reversed = false;  // cut from end to start
    };

    SimpleLinker() = default;
    // A nonzero allowReverse lets a piece be entered at its end.
    explicit SimpleLinker(int allowReverse) : allowReverse(allowReverse) {}

    void AddSegment(const Point2d& start, const Point2d& end, int id);
    void AddSegment(const Point& start, const Point& end, int id);
    // Reorders the segments; fewer than 2 are left alone.
    void calculate();

    int GetId(int i) const { return segments[static_cast<std::size_t>(i)].id; }
    bool IsReversed(int i) const { return segments[static_cast<std::size_t>(i)].reversed; }
    int Size() const { return static_cast<int>(segments.size()); }

    // The weighed travel from an exit to an entry, and of a whole order.
    double Cost(const Point2d& exit, const Point2d& entry) const;
    double Cost(const std::vector<Segment>& order) const;
    // Plain XY travel from each end to the next start, reversal ignored.
    static double RawTravel(const std::vector<Segment>& order);

    std::vector<Segment> segments;
    double factor = 0.9;
    int allowReverse = 0;
    // When set, calculate stops at its cancel (up to 2000 segments it tries
    // n greedy orders of n² / 2 costs each, seconds of work), leaving the
    // segments in some order.
    bv::progress* cancel = nullptr;

private:
    // False, leaving order as it was, when cancelled.
    bool GreedyFrom(std::vector<Segment>& order, std::size_t first) const;
    bool Cancelled() const;
    void Optimise();
};

} // namespace cam

// Reorders groups of pocket paths (each group cut as one piece, from the first
// point of its first path to the last point of its last) to shorten the travel
// between them; empty groups are dropped. Returns the new raw travel divided by
// the old, 0 when the old was 0.
// A cancel of `cancel` stops the ordering with the groups in some order.
double OrderPathGroups(std::vector<std::vector<CPolyline2d>>& groups, bv::progress* cancel = nullptr);
