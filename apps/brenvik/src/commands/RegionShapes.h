#pragma once
// The machining region editor's rules apart from any window: the kinds of
// region, the outlines built from the clicked points, the preview drawn while
// the user clicks, and the region list's labels and indexing. Lengths are
// millimetres; every outline lies in the pick plane at the stock top.

#include <string>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"

class CJob;

enum class RegionShape { None, CentreRectangle, CornerRectangle, Circle, Polygon };

// The kind codes are the region-type dialog's results; 0 is "Done", 5 is unused.
struct RegionKind {
    RegionShape shape = RegionShape::None;
    bool exclusion = false;
    const char* prompt = nullptr;  // untranslated
};
RegionKind RegionKindOf(int code);

constexpr int kCirclePoints = 100;

// a; (b.x, a.y); b; (a.x, b.y), at a's height.
CPolyline RectFromCorners(const Point& a, const Point& b);
// The rectangle centred at c with k as its third corner, at c's height.
CPolyline RectFromCentreAndCorner(const Point& c, const Point& k);
// 100 points around c through e; the first is not repeated.
CPolyline CircleRegion(const Point& c, const Point& e);
// The outline a finished shape stores (rectangles and circles only).
CPolyline ShapeOutline(RegionShape shape, const Point& first, const Point& second);

// What the view shows while a region is drawn.
struct RegionPreview {
    CPolyline shape;  // magenta
    CPolyline band;   // red
};
struct RegionDrawing {
    RegionShape shape = RegionShape::None;
    bool firstSet = false;
    Point first;
    Point current;
    CPolyline clicked;  // the polygon's points
};
RegionPreview PreviewOf(const RegionDrawing& drawing);

// "Region 1", ... for the regions to machine, then "Exclude 1", ...
std::vector<std::wstring> RegionListLabels(CJob& job);
// Where list entry i lives: which list and where in it; false past the end.
struct RegionListEntry {
    bool exclusion = false;
    std::size_t index = 0;
};
bool FindRegionListEntry(CJob& job, int entry, RegionListEntry& found);
