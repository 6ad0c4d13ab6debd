// The parts of drawings whose layout makes their caps hard (squares sharing
// one corner, one long spiral ring, tall slots side by side, circles of a
// thousand points each about one middle): what making the part holds grows
// with the drawing and stays within the estimate it is refused by, which
// names the need within a small factor.
#include <gtest/gtest.h>

#include "../../bv/tests/layout_drawings.h"
#include "bv/DrawingMemory.h"
#include "bv/ExtrudePolygons.h"
#include "bv/OutlineCorners.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "failing_allocation.h"

namespace {

struct LayoutHeld {
    double peak = 0;
    double estimate = 0;
};

LayoutHeld MakeLayoutPart(const std::vector<CPolyline>& outlines)
{
    LayoutHeld held;
    CountingAllBytes counting;
    ExtrusionLoad load;
    auto object = WeldTriangles(0, BuildExtrusionFaces(outlines, 3.0f, 0.0f, &load));
    EXPECT_FALSE(object->IsEmpty());
    held.peak = static_cast<double>(counting.PeakBytes());
    held.estimate = ExtrusionBytes(load) + static_cast<double>(CountOutlineCorners(outlines, GetEdgeAngle())) *
                                               bv::kPartEdgeBytesPerCorner;
    return held;
}

// The part's edges are found only below a count of faces, and cost more than
// its mesh; past it the estimate names the mesh's need alone, closely.
struct EdgeTriangleLimitFor {
    explicit EdgeTriangleLimitFor(int limit) : kept(GetEdgeTriangleLimit())
    {
        if (limit > 0)
            SetEdgeTriangleLimit(limit);
    }
    ~EdgeTriangleLimitFor() { SetEdgeTriangleLimit(kept); }
    int kept;
};

TEST(LayoutPartMemory, GrowsWithTheDrawingAndStaysWithinTheEstimate)
{
    const struct {
        const char* what;
        fixtures::LayoutDrawing small, large;
        int edgeTriangleLimit = 0;  // 0: as set
        double within = 8;
    } cases[] = {
        {"squares at one corner", fixtures::CornerSquares(300), fixtures::CornerSquares(1200)},
        {"a spiral ring", fixtures::SpiralBand(4000), fixtures::SpiralBand(16000)},
        {"tall slots", fixtures::TallSlots(750), fixtures::TallSlots(3000)},
        {"concentric circles of many points", fixtures::ConcentricCircles(100, 1024),
         fixtures::ConcentricCircles(400, 1024)},
        {"concentric circles past the edge triangle limit", fixtures::ConcentricCircles(100, 1024),
         fixtures::ConcentricCircles(400, 1024), 1000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EdgeTriangleLimitFor limit(c.edgeTriangleLimit);
        const LayoutHeld small = MakeLayoutPart(c.small.outlines);
        const LayoutHeld large = MakeLayoutPart(c.large.outlines);
        EXPECT_LE(large.peak, 4 * 1.5 * small.peak) << small.peak << " " << large.peak;
        for (const LayoutHeld& held : {small, large}) {
            EXPECT_LE(held.peak, held.estimate) << held.peak;
            EXPECT_LE(held.estimate, c.within * held.peak) << held.peak;
        }
    }
}

}  // namespace
