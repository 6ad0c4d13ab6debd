#pragma once
// Joining the pieces of a 2-D drawing into closed outlines.

#include <cstddef>
#include <memory>
#include <vector>

#include "bv/Polyline.h"

namespace bv {
class progress;
}

struct DxfLayer;

// What the joining dropped as copies of what it kept (closed outlines within
// the copy distance, open pieces within the joining's tolerance; see
// RemoveNearDuplicatePolylines), for the user to be told.
struct DrawingRepeats {
    std::size_t outlines = 0;  // closed outlines
    std::size_t pieces = 0;    // open lines and curves
    // Closed outlines that enclose nothing (fewer than three points), left out.
    std::size_t flat = 0;
    // Lines and curves left out of the regions the line-work bounds: those
    // with a free end (a spur, a construction line), and those lying inside a
    // region and dividing it (a diagonal, a divider, a side two outlines
    // share). See LineworkRegions.h.
    std::size_t dangling = 0;
    std::size_t inside = 0;
};

// Moves every open polyline that is, or becomes, closed to `closed`: the
// pieces are joined into the regions they bound as JoinLinework joins them,
// within the tolerance (LineworkRegions.h); what bounds no region stays in
// `open`. Both lists lose their copies (closed outlines within
// `copyDistance`, see OutlineCopyDistance.h; pieces within the tolerance),
// and are then simplified once at a fifth of the tolerance. A progress, when
// given, is polled for its cancel (bv::progress_exception). Returns what was
// dropped as repeats and what was left out.
DrawingRepeats JoinOpenPolylines(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance,
                                 double copyDistance, const std::shared_ptr<bv::progress>& progress = nullptr);

// The closed outlines of a drawing's layers, without their repeated last point:
// the open pieces of every layer, each simplified once at a fifth of the
// tolerance, joined together into the regions they bound (JoinLinework, with
// free ends closing gaps of up to 8 times the tolerance), and the outlines
// drawn closed, simplified once. An outline drawn closed that lines end on
// across it, at two places or more, is joined with them as the same outline
// drawn as lines would be, cut there and at its corners. `openOut` receives
// what is left out as
// dangling. Polylines of fewer than two points are passed over, and
// outlines of fewer than three points (which enclose nothing) are left out
// and counted.
// An outline drawn again (within `copyDistance`, and the stray of the
// segment beside each point: how far the chord strays from the curve it was
// cut from, DxfLayer::strays, and what the simplifying moved there; none for
// a straight side), on any layer and by any entities, is kept once; returns
// how many outlines and pieces were dropped so, and how many pieces were
// left out of the regions. Outlines drawn closed are told from the joined
// ones before they are simplified.
DrawingRepeats CollectDrawingOutlines(const std::vector<DxfLayer>& layers, double tolerance, double copyDistance,
                                      std::vector<CPolyline>& closedOut, std::vector<CPolyline>& openOut,
                                      const std::shared_ptr<bv::progress>& progress = nullptr);
