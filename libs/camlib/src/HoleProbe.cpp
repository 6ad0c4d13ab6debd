#include "camlib/HoleProbe.h"

#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"

namespace {

constexpr double kStartBelow = 100000.0;
// The narrow cutter must sink by more than this to count as a hole.
constexpr double kFalseHoleTolerance = 1e-8;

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

void MeasureHoles(const cam::DropCutterTarget& target, double lowestZ, std::vector<hole>& holes,
                  const HoleProbeSizes& sizes)
{
    for (std::size_t i = 0; i < holes.size();) {
        hole& candidate = holes[i];
        const HoleProbeResult rest = ProbeHole(target, candidate, lowestZ, sizes);
        if (rest.zIn + kFalseHoleTolerance >= rest.zOut) {
            holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        double bottom = rest.zIn;
        if (bottom <= lowestZ) {
            candidate.type = kHoleThrough;
            bottom = lowestZ;
        } else {
            candidate.type = kHoleBlind;
        }
        candidate.zmin = bottom;
        candidate.zmax = rest.zOut;
        ++i;
    }
}
