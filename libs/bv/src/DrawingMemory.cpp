#include "bv/DrawingMemory.h"

#include "bv/MemoryNeed.h"

namespace bv {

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
