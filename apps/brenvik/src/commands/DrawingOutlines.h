#pragma once
// From a 2-D drawing to a solid, without the GUI toolkit: the closed outlines of
// a DXF file and the faces of their extrusion.

#include <string>
#include <vector>

#include "bv/ExtrusionLoad.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

// What the reader found besides the outlines: millimetres per drawing unit as the
// header declares it, and the reader's messages (with their line numbers).
struct DxfLoadDetails {
    double unitScale = 1.0;
    std::vector<std::wstring> errors;
};

// The joining tolerance in drawing units: 0.001 inch (0.0254 mm) when the header
// declares a unit, else 0.001 of whatever the unit is.
double DxfJoinTolerance(bool unitsKnown, double unitScale);

// False only when the file cannot be opened. `closedOut` receives the closed
// outlines without their repeated last point, `openOut` the pieces left open.
// `unitsKnown` comes from the header; `metric` only when the unit is known.
bool LoadDxfOutlines(const std::wstring& path, std::vector<CPolyline>& openOut, std::vector<CPolyline>& closedOut,
                     bool& metric, bool& unitsKnown, DxfLoadDetails* details = nullptr);

// Appends the faces of the prism between z = 0 and the thickness over closed
// outlines (no repeated last point): caps facing out (the holes and islands come
// from the odd winding rule over all outlines), then the walls. Outlines with
// more points or crossings than a part can have append nothing; the result
// says which.
ExtrusionFit ExtrudeOutlines(const std::vector<CPolyline>& outlines, std::vector<CFace2>& faces, double thickness);

// What the user is told when the outlines do not fit; empty when they do.
std::wstring ExtrusionRefusal(ExtrusionFit fit);
