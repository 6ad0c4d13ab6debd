// The part of a vent grille, slots with their ends in one line: the edges run
// in chains through every slot end, the worst shape for joining them. What
// making the part holds grows with the slots, and stays within the estimate
// the part is refused by (the extrusion's and its corners').
#include <gtest/gtest.h>

#include "../../bv/tests/slot_grille.h"
#include "bv/DrawingMemory.h"
#include "bv/ExtrudePolygons.h"
#include "bv/OutlineCorners.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "failing_allocation.h"

namespace {

struct Held {
    double peak = 0;
    double estimate = 0;
};

Held MakeGrillePart(int slots)
{
    const std::vector<CPolyline> outlines = fixtures::SlotGrille(slots);
    Held held;
    CountingAllBytes counting;
    ExtrusionLoad load;
    auto object = WeldTriangles(0, BuildExtrusionFaces(outlines, 3.0f, 0.0f, &load));
    EXPECT_GT(object->GetEdges()->size(), static_cast<std::size_t>(slots));
    held.peak = static_cast<double>(counting.PeakBytes());
    held.estimate = ExtrusionBytes(load) + static_cast<double>(CountOutlineCorners(outlines, GetEdgeAngle())) *
                                               bv::kPartEdgeBytesPerCorner;
    return held;
}

TEST(GrillePartMemory, GrowsWithTheSlotsAndStaysWithinTheEstimate)
{
    const Held small = MakeGrillePart(250);
    const Held large = MakeGrillePart(2000);
    EXPECT_LE(large.peak, 8 * 1.25 * small.peak) << small.peak << " " << large.peak;
    for (const Held& held : {small, large})
        EXPECT_LE(held.peak, held.estimate) << held.peak;
}

}  // namespace
