/*
 * Tells real holes from false candidates by dropping two cutters at each centre, one sized by
 * innerFactor and one by outerFactor. Where the inner one rests lower, the candidate is a hole,
 * and the two resting heights give its bottom and top. MeasureHoles first measures the whole list,
 * then removes the false candidates in place, keeping the order.
 */
#include "camlib/HoleProbe.h"

#include <algorithm>
#include <climits>

#include "bv/progress.h"

#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"

namespace {

constexpr double kStartBelow = 100000.0;
// The narrow cutter must sink by more than this to count as a hole.
constexpr double kFalseHoleTolerance = 1e-8;

// The drop only raises the probe, so a cutter that touches nothing stays at startZ, far below the
// model.
double RestingHeight(const cam::DropCutterTarget& target, const hole& candidate, double radius, double startZ,
                     double fluteLength)
{
    const bv::cl_cutter cutter(radius, radius, 0.0, fluteLength, radius, 0.0);
    ProjectedPoint probe(Point(candidate.p.x, candidate.p.y, startZ));
    target.DropCutter(probe, cutter, 0);
    return static_cast<double>(probe.p.z);
}

}  // namespace

HoleProbeResult ProbeHole(const cam::DropCutterTarget& target, const hole& candidate, double lowestZ,
                          const HoleProbeSizes& sizes)
{
    const double startZ = lowestZ - kStartBelow;
    const double radius = candidate.diameter / 2;
    HoleProbeResult result;
    result.zIn = RestingHeight(target, candidate, sizes.innerFactor * radius, startZ, sizes.fluteLength);
    result.zOut = RestingHeight(target, candidate, sizes.outerFactor * radius, startZ, sizes.fluteLength);
    return result;
}

bool MeasureHoles(const cam::DropCutterTarget& target, double lowestZ, std::vector<hole>& holes,
                  const HoleProbeSizes& sizes, bv::progress* progress)
{
    if (progress)
        progress->SetSteps(static_cast<int>(std::min<std::size_t>(holes.size(), INT_MAX)));
    struct Measured {
        bool isHole = false;
        int type = 0;
        double zmin = 0.0;
        double zmax = 0.0;
    };
    // Written into the list only once every candidate is measured: a cancel
    // leaves the list whole, and no erase moves the rest of a long list.
    std::vector<Measured> found(holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (progress && !progress->Step())
            return false;
        const HoleProbeResult rest = ProbeHole(target, holes[i], lowestZ, sizes);
        Measured& m = found[i];
        m.isHole = rest.zIn + kFalseHoleTolerance < rest.zOut;
        // With lowestZ 0 and a top at 10, an inner cutter resting at 4 means a blind hole from 4
        // to 10. One that meets nothing stays near -100000, so the hole is through and its bottom
        // is set to 0.
        m.type = rest.zIn <= lowestZ ? kHoleThrough : kHoleBlind;
        m.zmin = rest.zIn <= lowestZ ? lowestZ : rest.zIn;
        m.zmax = rest.zOut;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (!found[i].isHole)
            continue;
        // Moving an element onto itself could empty its containers, so entries already in place
        // are skipped.
        if (kept != i)
            holes[kept] = std::move(holes[i]);
        hole& h = holes[kept++];
        h.type = found[i].type;
        h.zmin = found[i].zmin;
        h.zmax = found[i].zmax;
    }
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(kept), holes.end());
    return true;
}
