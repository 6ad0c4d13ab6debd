#pragma once
// Measuring many polylines against one.
#include <cstddef>
#include <functional>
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

    // The same where each segment lets points lie farther off by its own
    // allowance (segment i from point i to the next), and each point j of
    // `from` by its own: the largest, over the points of `from`, of the least
    // distance less both allowances. Only the segments within the limit are
    // looked at, so allowances are meant to stay within it; a point with
    // none within gives the limit.
    double MaxDistanceXYBeyondFrom(const CPolyline& from, const std::function<double(std::size_t)>& allowance,
                                   const std::function<double(std::size_t)>& fromAllowance) const;

private:
    struct Cells;
    const CPolyline& to;
    double limit;
    std::unique_ptr<Cells> cells;  // null when the polyline cannot be filed
};
