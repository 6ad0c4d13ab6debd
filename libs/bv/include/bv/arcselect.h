#pragma once

#include "bv/arcfit.h"

#include <vector>

// One piece of a polyline after arc selection: either the points first..last
// joined by straight moves, or one arc from point first to point last.
struct ArcFitSegment {
    bool isArc = false;
    int first = 0;
    int last = 0;
    ArcFitResult arc{};  // set when isArc
};

// Splits a polyline into straight runs and arcs the way the toolpath linker
// writes it: after each arc found, every later start within the window is
// tried, and the arc covering the most points wins (the smaller rmsError on
// equal counts). The segments cover the polyline end to end, each starting
// where the previous one ended.
std::vector<ArcFitSegment> SelectArcs(const CPolyline& polyline, const ArcFitParams& params);
