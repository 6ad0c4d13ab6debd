#include "ChordReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bv/Point.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "DropAbove.h"

namespace {

// The least part of a move either side of a split.
constexpr double kNearestSplit = 0.25;
// Heights within this many float steps of the move lie on it.
constexpr double kOnFaceUlps = 8.0;

} // namespace

ChordReach::ChordReach(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, double tolerance, double z0)
    : target_(target), cutter_(cutter), halfShrunk_(bv::ShrunkCutter(cutter, tolerance / 2.0)), tolerance_(tolerance),
      z0_(z0)
{
}

bool ChordReach::Clear(const Point& tip, const bv::cl_cutter& cutter) const
{
    ProjectedPoint q(Point(tip.x, tip.y, z0_));
    DropAbove(target_, cutter, q, tip.z);
    // Heights are held in single precision: a move along a face the cutter
    // rests on meets it within a few float steps either side.
    const double slack = kOnFaceUlps * std::numeric_limits<float>::epsilon() * std::max(std::fabs(tip.z), 1.0);
    return !(static_cast<double>(q.p.z) > tip.z + slack);
}

double ChordReach::WhereToSplit(const Point& a, const Point& b) const
{
    const double length = a.Distance(b);
    const double half = tolerance_ / 2.0;
    // The reach is at most `known` at the distance `at` along the move.
    double at = 0.0, known = 0.0;
    // Where the cutter was clear last, a clear point is looked for first, a
    // step of the whole tolerance beyond; where it was not, only the nearer
    // look with the shrunk cutter.
    bool clearLast = true;
    while (at + (tolerance_ - known) + tolerance_ < length) {
        if (clearLast) {
            const double next = at + (tolerance_ - known) + tolerance_;
            if (Clear(a + (b - a) * (next / length), cutter_)) {
                at = next;
                known = 0.0;
                continue;
            }
        }
        const double next = at + (tolerance_ - known) + half;
        if (!Clear(a + (b - a) * (next / length), halfShrunk_))
            return std::clamp(next / length, kNearestSplit, 1.0 - kNearestSplit);
        at = next;
        known = half;
        clearLast = false;
    }
    return -1.0;
}
