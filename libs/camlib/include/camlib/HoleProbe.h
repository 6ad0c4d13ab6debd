#pragma once
// Telling real holes from round edges that are not holes, by dropping two flat
// cutters onto the model at each candidate's centre: one narrower and one wider
// than the loop. In a hole the narrow one sinks below the wide one, which rests
// on the rim; on a boss or a rounded top both come to rest at the same height.
#include <vector>

#include "camlib/Holes.h"

namespace bv {
class progress;
}
namespace cam {
class DropCutterTarget;
}

struct HoleProbeSizes {
    double innerFactor = 0.95;  // cutter radius as a fraction of the loop's radius
    double outerFactor = 1.05;
    double fluteLength = 254.0;
};

// Where the two test cutters came to rest over one candidate.
struct HoleProbeResult {
    double zIn = 0.0;
    double zOut = 0.0;
};

// Both cutters dropped at the candidate's centre from lowestZ - 100000; a cutter
// that touches nothing stays there.
HoleProbeResult ProbeHole(const cam::DropCutterTarget& target, const hole& candidate, double lowestZ,
                          const HoleProbeSizes& sizes);

// Classifies each candidate in list order and erases the ones that are not
// holes: a through hole (type 2) ends at lowestZ, a blind one (type 1) at the
// narrow cutter's height; the top is where the wide cutter rests. A progress
// is stepped once a candidate; at its cancel the work stops and returns false
// with the list as it was.
bool MeasureHoles(const cam::DropCutterTarget& target, double lowestZ, std::vector<hole>& holes,
                  const HoleProbeSizes& sizes, bv::progress* progress = nullptr);
