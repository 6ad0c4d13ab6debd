#pragma once
// From a 2-D drawing to a solid, without the GUI toolkit: the closed outlines of
// a DXF file, what the reading left out of them, and the faces of their extrusion.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "camlib/JoinOpenPolylines.h"

namespace bv {
class progress;
}

// What a drawing's reading leaves out of the part, for the user to be told
// before it is made.
struct DrawingLeftOut {
    // The reader's message for each entity it refused (with its line).
    std::vector<std::wstring> refused;
    // Entities of kinds the reader does not read, how many of each.
    std::map<std::string, std::size_t> unread;
    // Paths whose numbers lie beyond what the reader takes, and the lines
    // that drew them (where known).
    std::size_t unreadablePaths = 0;
    std::vector<int> unreadablePathLines;
    // Lines and curves that close no outline.
    std::size_t openPieces = 0;
    // Lines and curves within a region their line-work bounds that divide it
    // and bound nothing (a diagonal, a divider, a side two outlines share).
    std::size_t insidePieces = 0;
    // Closed outlines, and lines or curves, drawn again over one kept: under
    // the odd rule a copy would cancel its outline.
    std::size_t repeatedOutlines = 0;
    std::size_t repeatedPieces = 0;
    // Closed outlines of fewer than three points.
    std::size_t flatOutlines = 0;
};

// What the reader found besides the outlines: millimetres per drawing unit as the
// header declares it, and what it left out.
struct DxfLoadDetails {
    double unitScale = 1.0;
    std::vector<std::wstring> errors;
    std::map<std::string, std::size_t> unreadEntities;
    // Outlines and pieces dropped as copies of others.
    DrawingRepeats repeats;
};

// The joining tolerance in drawing units: 0.001 inch (0.0254 mm) when the header
// declares a unit, else 0.001 of whatever the unit is.
double DxfJoinTolerance(bool unitsKnown, double unitScale);

// False only when the file cannot be opened. `closedOut` receives the closed
// outlines without their repeated last point, `openOut` the pieces left open.
// `unitsKnown` comes from the header; `metric` only when the unit is known.
// A drawing this computer cannot hold is refused naming the need
// (bv::Exception); a progress, when given, is stepped (reading, then joining)
// and its cancel ends the work (bv::progress_exception).
bool LoadDxfOutlines(const std::wstring& path, std::vector<CPolyline>& openOut, std::vector<CPolyline>& closedOut,
                     bool& metric, bool& unitsKnown, DxfLoadDetails* details = nullptr,
                     const std::shared_ptr<bv::progress>& progress = nullptr);

// Appends the faces of the prism between z = 0 and the thickness over closed
// outlines (no repeated last point): caps facing out (the holes and islands come
// from the odd winding rule over all outlines), then the walls. Outlines this
// computer cannot hold the part of are refused naming the need (bv::Exception).
void ExtrudeOutlines(const std::vector<CPolyline>& outlines, std::vector<CFace2>& faces, double thickness,
                     const std::shared_ptr<bv::progress>& progress = nullptr);

// What the user is told of what was left out, ending in the question whether
// to make the part of the rest; empty when nothing was left out.
std::wstring LeftOutNotice(const DrawingLeftOut& leftOut);
