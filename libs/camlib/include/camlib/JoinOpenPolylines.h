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
};

// Moves every open polyline that is, or becomes, closed to `closed`, joining open
// pieces end to end when their ends lie closer than the tolerance in XY. Pieces are
// tried in list order, so the first piece that fits is the one joined. Both lists
// lose their copies (closed outlines within `copyDistance`, see
// OutlineCopyDistance.h; pieces within the tolerance) and are simplified at a
// fifth of the tolerance. The
// pieces find the pieces they may join through a grid of their ends, so the
// time grows with the pieces, not their square, wherever they lie. A
// progress, when given, is polled for its cancel (bv::progress_exception).
// Returns what was dropped as repeats.
DrawingRepeats JoinOpenPolylines(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance,
                                 double copyDistance, const std::shared_ptr<bv::progress>& progress = nullptr);

// The closed outlines of a drawing's layers, without their repeated last point:
// each layer's pieces joined within the layer at the tolerance, then the pieces
// still open joined across layers at 1, 2, 4 and 8 times it. `openOut` receives
// what stays open. Polylines of fewer than two points are passed over, and
// outlines of fewer than three points (which enclose nothing) are left out
// and counted.
// An outline drawn again (within `copyDistance`), on any layer, is kept once;
// returns how many outlines and pieces were dropped so.
DrawingRepeats CollectDrawingOutlines(const std::vector<DxfLayer>& layers, double tolerance, double copyDistance,
                                      std::vector<CPolyline>& closedOut, std::vector<CPolyline>& openOut,
                                      const std::shared_ptr<bv::progress>& progress = nullptr);
