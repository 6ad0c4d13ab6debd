#include "ChordReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bv/Point.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "DropAbove.h"
#include "NearDrops.h"

namespace {

// The least part of a move either side of a split.
constexpr double kNearestSplit = 0.25;
// Heights within this many float steps of the move lie on it.
constexpr double kOnFaceUlps = 8.0;
// Heights are held in single precision: a move along a face the cutter rests
// on meets it within a few float steps either side.
double OnFaceSlack(double z)
{
    return kOnFaceUlps * std::numeric_limits<float>::epsilon() * std::max(std::fabs(z), 1.0);
}

} // namespace

ChordReach::ChordReach(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, double tolerance, double z0)
    : target_(target), tolerance_(tolerance), z0_(z0)
{
    for (std::size_t k = 0; k < kLevels; ++k) {
        levels_[k] = tolerance * static_cast<double>(k) / (2.0 * static_cast<double>(kLevels - 1));
        shrunk_[k] = k == 0 ? cutter : bv::ShrunkCutter(cutter, levels_[k]);
    }
}

double ChordReach::ReachAbove(double restZ, double moveZ)
{
    return restZ > moveZ + OnFaceSlack(moveZ) ? restZ - moveZ : 0.0;
}

bool ChordReach::Clear(const Point& tip, const bv::cl_cutter& cutter, const NearDrops* drops) const
{
    ProjectedPoint q(Point(tip.x, tip.y, z0_));
    if (drops != nullptr)
        drops->DropAbove(q, cutter, tip.z);
    else
        DropAbove(target_, cutter, q, tip.z);
    return !(static_cast<double>(q.p.z) > tip.z + OnFaceSlack(tip.z));
}

bool ChordReach::LooksAlong(const Point& a, const Point& b) const { return StepsOn(0.0, 0.0, a.Distance(b)); }

double ChordReach::WhereToSplit(const Point& a, const Point& b, std::span<const Known> known,
                                const NearDrops* drops) const
{
    const double length = a.Distance(b);
    // The reach is at most `reached` at the distance `at` along the move.
    double at = 0.0, reached = 0.0;
    // The level that held last is asked first, the longest step it allows;
    // where it does not hold, the next higher at a nearer point.
    std::size_t level = 0;
    while (StepsOn(at, reached, length)) {
        // A known point whose stretch meets what is vouched for so far
        // carries it on as a look would, without a drop: of those, the one
        // that carries it farthest.
        double carried = at + (tolerance_ - reached);
        const Known* farthest = nullptr;
        for (const Known& k : known) {
            const double s = k.t * length, stretch = tolerance_ - k.reach;
            if (s > at && stretch > 0.0 && s - stretch <= at + (tolerance_ - reached) && s + stretch > carried) {
                carried = s + stretch;
                farthest = &k;
            }
        }
        if (farthest != nullptr) {
            at = farthest->t * length;
            reached = farthest->reach;
            continue;
        }
        for (;; ++level) {
            const double next = at + (tolerance_ - reached) + (tolerance_ - levels_[level]);
            // A known point near enough answers for the look: the reach
            // changes by no more than the distance.
            bool clear = false;
            for (const Known& k : known)
                clear = clear || k.reach + std::fabs(k.t * length - next) <= levels_[level];
            if (clear || Clear(a + (b - a) * (next / length), shrunk_[level], drops)) {
                at = next;
                reached = levels_[level];
                break;
            }
            if (level + 1 == kLevels)
                return std::clamp(next / length, kNearestSplit, 1.0 - kNearestSplit);
        }
    }
    return -1.0;
}
