#pragma once
// The hole a drill position was measured on, kept with the position so that
// the drilling follows the part when it is turned or scaled: a through hole
// turned over is still drilled from its new top as deep as before, and a hole
// that no longer opens upwards is left alone rather than drilled into solid
// material.

#include <functional>

#include "bv/Point.h"

class CTool;

struct DrillHole {
    Point mouth;             // centre of the end the drill enters, model coordinates
    Point far;               // centre of the other end
    double diameter = 0.0;   // of the hole as measured, model units
    bool through = false;    // open at both ends

    // Opens upwards along a vertical axis, so a drill from above reaches it.
    bool OpensToTop() const;
};

// A hole record read from a file is only used when its numbers make sense.
bool UsableDrillHole(const DrillHole& hole);

// Takes the hole and the drill point through the map, as the part is taken.
// The drill point stays as far below the mouth as it was; a through hole
// turned over is entered from its new upper end.
void MapDrillHole(DrillHole& hole, Point& drillPoint, const std::function<Point(const Point&)>& map);

// How wide the tool cuts when its tip is `depth` below where it enters (mm):
// a pointed drill no wider than its cone at that depth.
double ToolWidthAtDepthMM(const CTool& tool, double depthMM);
