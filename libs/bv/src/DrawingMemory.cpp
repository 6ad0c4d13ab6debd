#include "bv/DrawingMemory.h"

#include <algorithm>

#include "bv/MemoryNeed.h"
#include "bv/PolygonObject.h"

namespace bv {

double ExtrusionBytesPerPoint(std::size_t points)
{
    // A part has some four faces a point (two a point in the walls, about one
    // in each cap) and never fewer than three, which is taken here: its edges
    // are counted unless the faces are surely past the limit.
    const double faces = 3.0 * static_cast<double>(points);
    const bool edges = GetShowEdges() && faces <= static_cast<double>(std::max(0, GetEdgeTriangleLimit()));
    return kExtrusionBytesPerPoint + (edges ? kExtrusionEdgeBytesPerPoint : 0.0);
}

DrawingPointTally::DrawingPointTally(double heldBytes) : heldBytes_(heldBytes) {}

double DrawingPointTally::Bytes() const { return heldBytes_ + static_cast<double>(points_) * kDrawingBytesPerReadPoint; }

bool DrawingPointTally::Holds(std::size_t morePoints) const
{
    return !over_ && HoldsMemory(Bytes() + static_cast<double>(morePoints) * kDrawingBytesPerReadPoint);
}

bool DrawingPointTally::Take(std::size_t points)
{
    const bool held = Holds(points);
    points_ += points;
    over_ = !held;
    return held;
}

void DrawingPointTally::Settle(std::string_view subject, std::string_view purpose) const
{
    if (over_)
        RequireMemory(Bytes(), subject, purpose);
}

}  // namespace bv
