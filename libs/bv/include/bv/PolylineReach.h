#pragma once
// Measuring many polylines against one.
#include <memory>

#include "bv/Polyline.h"

// A polyline with its segments filed once for measuring many others against
// it within one limit, as a list of near copies does: each measure then takes
// the time of the other's points, not of both polylines' sizes together. The
// polyline must outlive this and stay unchanged.
class CPolylineReach {
public:
    CPolylineReach(const CPolyline& to, double limit);
    ~CPolylineReach();
    CPolylineReach(const CPolylineReach&) = delete;
    CPolylineReach& operator=(const CPolylineReach&) = delete;

    // from.MaxDistanceXY(to, limit).
    double MaxDistanceXYFrom(const CPolyline& from) const;

private:
    struct Cells;
    const CPolyline& to;
    double limit;
    std::unique_ptr<Cells> cells;  // null when the polyline cannot be filed
};
