#pragma once
// An inner viewport (a nested <svg>, or a symbol or svg a <use> draws) shows
// what it holds only within its own rectangle, unless its overflow is
// visible: shapes are cut to the rectangles of every viewport they lie in,
// closed outlines as regions, lines as lines.

#include "bv/Polyline.h"

#include <cstddef>
#include <vector>

class SvgViewportClips {
public:
    // How an outline or a line lies in its viewports.
    enum class Fit { Inside, Cut, Outside };

    // The rectangle of the next viewport, numbered 1 + the count before it,
    // as it lies in the drawing (four corners in turn, in inches), inside
    // the viewport numbered `parent` (0: none). A parent is added before
    // what it holds.
    void Add(const Point (&corners)[4], int parent);

    // The parts of the closed outline `outline` within viewport `clip`, each
    // closed, in `pieces`: Inside when it lies wholly within (left as it is
    // and `pieces` untouched), Outside when no part of it does.
    Fit CutClosed(int clip, const CPolyline& outline, std::vector<CPolyline>& pieces) const;
    // The same for an open line; its pieces are open.
    Fit CutOpen(int clip, const CPolyline& line, std::vector<CPolyline>& pieces) const;

private:
    struct Viewport {
        Point corners[4];
        int parent = 0;
        bool edged = true;  // false: reaches past any drawing, or no number, and cuts nothing
        bool flat = false;  // of no area: shows nothing
    };
    Fit Cut(int clip, const CPolyline& polyline, bool closed, std::vector<CPolyline>& pieces) const;

    std::vector<Viewport> viewports_;
};
