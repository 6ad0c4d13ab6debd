#pragma once
// Grows the part's silhouette outlines by the machining margin into boundary
// outlines with holes: the area the setup may machine around the part.

#include <memory>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

namespace bv {
class progress;
}

// One closed outer outline (counter-clockwise) with the closed holes inside it (clockwise).
struct OffsetRegion {
    CPolyline outline;
    std::vector<CPolyline> holes;
};

// A working object of one calculation. Coordinates are millimetres; the work is
// done at the clipping library's resolution of 0.001 mm, anywhere a position may
// lie: the enclosing square stands 20000 mm beyond the outlines about their middle.
class OutlineOffsetter {
public:
    explicit OutlineOffsetter(double tolerance);

    // The setup simplifies each outline with its tolerance before adding it.
    void AddOutline(const CPolyline2d& outline);

    // Computes the offset loops: a positive distance grows the outlines and shrinks
    // their holes, 0 gives the merged and simplified outlines themselves. False when
    // a cancel was seen while the regions were offset; a cancel seen by the merging
    // step leaves the result incomplete, so callers test the progress afterwards.
    bool Offset(double distance, std::shared_ptr<bv::progress> progress);

    // The loops of the last Offset nested into regions, built on the first call.
    std::vector<OffsetRegion>& GetRegions();

    const std::vector<CPolyline>& GetLoops() const { return loops; }

    // The arc tolerance of the round joins, in the clipping library's integer units
    // (thousandths of a millimetre): a sixth of the calculation tolerance.
    static double ArcToleranceUnits(double tolerance);

private:
    int sign = -1;
    double distance = 1.0;
    double tolerance;
    std::vector<CPolyline2d> outlines;
    std::vector<OffsetRegion> regions;
    std::vector<CPolyline> loops;
    // Where what is left of the enclosing square lies: beyond this distance
    // in x from its middle (the offset library's units).
    long long squareCentreX = 0, squareRemnantLimit = 0;

    void OffsetRegionLoops(const OffsetRegion& region, double simplifyTolerance);
};
